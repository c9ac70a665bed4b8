#pragma once
#include <memory>
#include <string>

#include "host/picture.h"

namespace host {

// What a drag from another application carries.
class DragItem {
public:
    DragItem() = default;
    explicit DragItem(PicturePtr picture) : picture_(std::move(picture)) {}
    bool PictureAvailable() const { return picture_ != nullptr; }
    PicturePtr Picture() const { return picture_; }
    // Why no picture is available, when a dropped file could not be read.
    std::string Problem;

private:
    PicturePtr picture_;
};

}  // namespace host
