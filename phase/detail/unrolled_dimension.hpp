#pragma once

// One call of a body templated on the dimension: the usual small dimensions 1 to 4 each get
// their own unrolled instance, every other dimension the instance of 0 (a loop).

#include <cstddef>

namespace rpcover::detail {

// Returns body.template operator()<kDim>() for kDim = dim where 1 <= dim <= 4, else kDim = 0.
template <class Body>
decltype(auto) with_unrolled_dimension(std::size_t dim, Body&& body) {
  switch (dim) {
    case 1:
      return body.template operator()<1>();
    case 2:
      return body.template operator()<2>();
    case 3:
      return body.template operator()<3>();
    case 4:
      return body.template operator()<4>();
    default:
      return body.template operator()<0>();
  }
}

}  // namespace rpcover::detail
