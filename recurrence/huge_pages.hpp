#pragma once

#include <cstddef>

namespace rpcover::detail {

// Asks the kernel to back the whole 2 MiB pages inside [data, data + bytes)
// with huge pages. A buffer written once right after allocation then takes a
// few hundred page faults instead of one per 4 KiB; a refusal, or a system
// without the advice, leaves the ordinary pages.
void advise_huge_pages(void* data, std::size_t bytes);

}  // namespace rpcover::detail
