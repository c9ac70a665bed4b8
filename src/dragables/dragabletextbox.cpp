// A rounded box with text that fits itself to its text.
#include <algorithm>

#include "dragables/dragables.h"
#include "host/errors.h"
#include "host/int32.h"

namespace Dragables {

// mText starts empty, so an empty text makes setText return early: RecalcSize never runs and the
// box keeps the given size.
DragableTextBox::DragableTextBox(const Vantry::DoubleRectPtr& bounds, RefreshDelegate refresh, Layers layer,
                                 host::Color fillColor, const std::string& text)
    : DragableObject(bounds, std::move(refresh)) {
    // The picture exists only for its graphics' text measuring; its single pixel is never drawn.
    Calcpic = host::Picture::New32(1, 1);
    // Measure with the size the text is painted at (at scale 1), so that the
    // box and its margins fit the painted text whatever the default font.
    Calcpic->Graphics().setTextSize(TextSizeAtScale1);
    FillColor = fillColor;
    setLayer(layer);
    setText(text);
}

void DragableTextBox::setText(const std::string& s) {
    if (s == mText) return;
    mText = s;
    RecalcSize();
    if (Inited) requestRefresh(mBounds, Layer());
}

void DragableTextBox::RecalcSize() {
    const Vantry::DoubleRect& b = bounds();
    host::Graphics& m = Calcpic->Graphics();
    const double textSize = m.TextSize();
    const Vantry::DoubleRectPtr r = b.Clone();
    // Starting at width 1 lets the max pick the widest line; an empty line still gives 2 *
    // textSize.
    r->setWidth(1);
    std::string::size_type start = 0;
    while (true) {
        const std::string::size_type end = mText.find('\n', start);
        const std::string line = mText.substr(start, end == std::string::npos ? std::string::npos : end - start);
        r->setWidth(std::max(r->width(), m.StringWidth(line) + 2 * textSize));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // The height is measured with wrapping at the new width, plus one text size.
    r->setHeight(m.StringHeight(mText, host::Int32(r->width())) + textSize);
    const double d = (b.width() - r->width()) / 2;
    r->setLeft(b.left() + d);
    // The grip shifts with the left edge, so a drag in progress keeps the pointer's place on the
    // box.
    MouseDownX += d;
    if (r->Operator_Compare(mBounds) != 0) setBounds(r);
}

// The mask graphics is ignored: a text box adds nothing to a layer mask.
bool DragableTextBox::Paint(host::Graphics& g, host::Graphics*, const host::Rect& area, double scale,
                            double originX, double originY) {
    const Vantry::DoubleRect& b = bounds();
    if (!b.Intersects(area)) return false;
    const double textSize = scale * TextSizeAtScale1;
    g.setTextSize(textSize);
    // The fill colour keeps its RGB, and the state supplies the alpha.
    g.setForeColor(host::Color(FillColor.Red, FillColor.Green, FillColor.Blue, TextBoxAlphaForState(State())));
    const double x = scale * (b.left() - originX);
    const double y = scale * (b.top() - originY);
    const std::int32_t corner = host::Int32(scale * 15);
    g.FillRoundRect(host::Int32(x), host::Int32(y), host::Int32(scale * b.width()), host::Int32(scale * b.height()),
                    corner, corner);
    g.setForeColor(TextColor);
    // The text is indented one text size, placed one text height below the top, and wrapped at the
    // box's drawn width.
    g.DrawString(mText, host::Int32(x + textSize), host::Int32(y + g.TextHeight()), host::Int32(scale * b.width()));
    return true;
}

}  // namespace Dragables
