/*
 * Puts a field's type into words for error messages: the reader in field_reader.cpp writes
 * "expected " followed by the phrase built here.
 */
#include "platform/core/field.h"

namespace plat {

std::string FieldType::describe() const {
    switch (kind) {
        case FieldKind::Bool:
            return "a bool";
        case FieldKind::Int:
            return "an integer";
        case FieldKind::Float:
            return "a number";
        case FieldKind::String:
            return "a string";
        case FieldKind::Vector2:
            return "a vector [x, y]";
        case FieldKind::Vector3:
            return "a vector [x, y, z]";
        case FieldKind::Color:
            return "a colour [r, g, b, a]";
        case FieldKind::LayerMask:
            return "a layer mask (a list of layer names or an integer)";
        case FieldKind::Enum: {
            // The first name follows a space and later ones a comma, so Slow and Fast give "one of
            // Slow, Fast". With no names attached the phrase stays "one of".
            std::string s = "one of";
            if (enumNames) {
                for (size_t i = 0; i < enumNames->size(); ++i) {
                    s += (i ? ", " : " ") + (*enumNames)[i].first;
                }
            }
            return s;
        }
        case FieldKind::List:
            // Calls itself for the element type, so a list of lists of floats reads "a list of a
            // list of a number".
            return "a list" + (element ? " of " + element->describe() : std::string());
        case FieldKind::Asset:
            return "an asset reference";
        case FieldKind::Object:
            return "an object reference (a path or an id)";
        case FieldKind::Component:
            return "a component reference";
        case FieldKind::Bindings:
            return "widget bindings (an object of event lists)";
        case FieldKind::Prefab:
            return "a prefab name";
        case FieldKind::Gradient:
            return "a gradient {\"mode\": ..., \"colorKeys\": [...], \"alphaKeys\": [...]}";
        case FieldKind::Curve:
            return "a curve (a list of keys {\"time\": ..., \"value\": ...})";
        case FieldKind::Record: {
            // Lists field names without their types, so a nested record is not expanded: "an
            // object of fields title, duration".
            std::string s = "an object of fields";
            if (recordFields) {
                for (size_t i = 0; i < recordFields->size(); ++i) {
                    s += (i ? ", " : " ") + (*recordFields)[i].first;
                }
            }
            return s;
        }
    }
    // Every enumerator returns above; only a kind value outside the enum gets here.
    return "?";
}

}  // namespace plat
