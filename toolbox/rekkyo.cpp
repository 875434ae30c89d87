/*
 * Enumerates multisets by depth-first recursion, one level per buffer slot.
 */
#include "toolbox/rekkyo.hpp"

void rekkyo(int index, int depth, const Series* source, Series* buffer, std::vector<Series>* out) {
  if (index < 0 || depth < 0 || static_cast<std::size_t>(depth) > buffer->size()) {
    return;
  }
  if (static_cast<std::size_t>(depth) == buffer->size()) {
    out->push_back(*buffer);
    return;
  }
  for (std::size_t i = static_cast<std::size_t>(index); i < source->size(); ++i) {
    (*buffer)[static_cast<std::size_t>(depth)] = (*source)[i];
    // Passing i rather than i + 1 lets an element repeat while positions never decrease.
    rekkyo(static_cast<int>(i), depth + 1, source, buffer, out);
  }
}
