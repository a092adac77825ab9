/*
 * Cuts one rectangle out of others and collects the pieces that remain.
 */
#include "ZorvMath/Planar/IntRect.h"

#include <algorithm>

namespace Zorv {
namespace {

void AppendRemainder(const IntRect& rect, const IntRect& cut, std::vector<IntRect>& out) {
    const auto append = [&](const IntRect& piece) {
        if (!piece.IsEmpty())
            out.push_back(piece);
    };
    const IntRect hole = {std::max(rect.left, cut.left), std::max(rect.top, cut.top),
                          std::min(rect.right, cut.right), std::min(rect.bottom, cut.bottom)};
    if (hole.IsEmpty()) {
        append(rect);
        return;
    }
    // Left takes the full height, top runs to the right edge, right goes down from the hole's top,
    // and bottom fills the gap under the hole. Cutting {3, 3, 6, 6} from {0, 0, 10, 10} leaves
    // areas of 30, 21, 28 and 12, together 100 - 9.
    append({rect.left, rect.top, hole.left, rect.bottom});
    append({hole.left, rect.top, rect.right, hole.top});
    append({hole.right, hole.top, rect.right, rect.bottom});
    append({hole.left, hole.bottom, hole.right, rect.bottom});
}

} // namespace

// The rectangles are passed by value because either may be an element of `out`, which is cleared
// first.
void SubtractRect(IntRect rect, IntRect cut, std::vector<IntRect>& out) {
    out.clear();
    AppendRemainder(rect, cut, out);
}

void SubtractRectFromList(const std::vector<IntRect>& list, IntRect cut, std::vector<IntRect>& out) {
    if (&out == &list) {
        std::vector<IntRect> pieces;
        SubtractRectFromList(list, cut, pieces);
        out.swap(pieces);
        return;
    }
    out.clear();
    for (const IntRect& rect : list)
        AppendRemainder(rect, cut, out);
}

} // namespace Zorv
