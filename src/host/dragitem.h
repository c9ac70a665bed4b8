#pragma once
#include <memory>
#include <string>

#include "host/picture.h"

namespace host {

// What a drag from another application carries.
class DragItem {
public:
    DragItem() = default;
    explicit DragItem(PicturePtr picture) : picture_(std::move(picture)) {}  // a drag carrying `picture`
    bool PictureAvailable() const { return picture_ != nullptr; }          // it carries a picture
    PicturePtr Picture() const { return picture_; }                       // the picture, or nullptr
    // Why no picture is available, when a dropped file could not be read.
    std::string Problem;

private:
    PicturePtr picture_;
};

}  // namespace host
