#pragma once
// A text label. Rich-text markup is kept as written; only a viewer interprets it.

#include <string>

#include "platform/ui/graphic.h"

namespace plat::ui {

class Text : public Graphic {
  public:
    std::string text;
    int fontSize = 14;
    bool supportRichText = true;

    // For widget bindings (a label that shows what another widget holds).
    void setText(std::string value) { text = std::move(value); }
};

}  // namespace plat::ui
