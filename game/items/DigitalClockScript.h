#pragma once
// A digital clock's face, on the clock's model wherever it is shown: every frame it shows the
// map's time of day as hours and minutes ("07:15").

#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/media/text_mesh_3d.h"

class DigitalClockScript : public plat::Component {
  public:
    plat::Ref<plat::media::TextMesh3D> timeText;  // authored: the face's label
    std::string textBuilder;                      // the face's text, rebuilt every frame
    std::string separator = ":";
    std::string numberFormat = "d2";  // at least two digits, leading zero

    // The face for a time of day in hours, with this clock's separator and number format
    // ("dN": at least N digits; anything else reads as "d2").
    std::string Format(float hours) const;

    void start() override;
    void update() override;
};
