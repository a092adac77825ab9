#pragma once

#include <initializer_list>
#include <utility>

namespace Zorv {

/// Makes two nodes with `prev` and `next` links trade places, and returns `a`. They must be distinct and not
/// neighbours. A list may be a ring or end in null links.
template <typename Node>
Node* SwapListNodes(Node* a, Node* b) {
    std::swap(a->prev, b->prev);
    std::swap(a->next, b->next);
    for (Node* node : {a, b}) {
        if (node->prev)
            node->prev->next = node;
        if (node->next)
            node->next->prev = node;
    }
    return a;
}

} // namespace Zorv
