/*
 * Wraps FFTW's one-dimensional real transforms with aligned buffers and a process-wide plan cache.
 * Constructing a transform looks its length up in the cache, planning under a lock on a miss;
 * executing it takes no lock and applies the shared plans to the caller's buffers. The cache owns
 * the plans, and transform objects only borrow the handles.
 */
#include "surrogates/detail/real_fft.hpp"

#include <fftw3.h>

#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>
#include <utility>

namespace rpcover::detail {

// Length 0 still requests one element, so a null result can only mean that allocation failed.
template <class T>
FftBuffer<T>::FftBuffer(std::size_t n)
    : data_(static_cast<T*>(fftw_malloc(sizeof(T) * (n == 0 ? 1 : n)))) {
  if (!data_) throw std::bad_alloc();
}

// Memory from fftw_malloc has to be returned through fftw_free, not delete.
template <class T>
void FftBuffer<T>::Free::operator()(T* p) const {
  fftw_free(p);
}

// The member definitions are not in the header, so other element types would fail to link without
// an instantiation here.
template class FftBuffer<double>;
template class FftBuffer<std::complex<double>>;

namespace {

struct Plans {
  fftw_plan forward;
  fftw_plan inverse;
};

// The plans made so far, by length, destroyed with FFTW's own state when the program ends.
struct PlanCache {
  std::mutex lock;
  std::map<std::size_t, Plans> plans;

  // Plans go before fftw_cleanup, which leaves any existing plan undefined.
  ~PlanCache() {
    for (const auto& [n, made] : plans) {
      fftw_destroy_plan(made.forward);
      fftw_destroy_plan(made.inverse);
    }
    fftw_cleanup();
  }
};

// Returns the plans of length n, making them on first use. The planner is not thread-safe, so
// every planner call is made under the lock.
Plans plans_of(std::size_t n) {
  static PlanCache cache;
  const std::lock_guard<std::mutex> guard(cache.lock);
  auto found = cache.plans.find(n);
  if (found != cache.plans.end()) return found->second;
  // FFTW takes the length as an int, so the range is checked before the narrowing cast.
  if (n > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    throw std::invalid_argument("series is too long for one transform");
  }
  const int length = static_cast<int>(n);
  // Scratch buffers for planning only, freed on return. Execution may use other arrays because
  // FftBuffer gives them the same alignment.
  FftBuffer<double> real(n);
  FftBuffer<std::complex<double>> bins(n / 2 + 1);
  auto* complex_bins = reinterpret_cast<fftw_complex*>(bins.data());
  const Plans made{fftw_plan_dft_r2c_1d(length, real.data(), complex_bins, FFTW_ESTIMATE),
                   fftw_plan_dft_c2r_1d(length, complex_bins, real.data(), FFTW_ESTIMATE)};
  // Throwing here leaves the cache without an entry, so a later call for this length plans again.
  if (made.forward == nullptr || made.inverse == nullptr) throw std::bad_alloc();
  cache.plans.emplace(n, made);
  return made;
}

}  // namespace

RealFft::RealFft(std::size_t n) : n_(n) {
  const Plans plans = plans_of(n);
  forward_plan_ = plans.forward;
  inverse_plan_ = plans.inverse;
}

// The new-array execute functions leave the plan unchanged, which lets threads share it.
void RealFft::forward(FftBuffer<double>& in, FftBuffer<std::complex<double>>& out) const {
  fftw_execute_dft_r2c(static_cast<fftw_plan>(forward_plan_), in.data(),
                       reinterpret_cast<fftw_complex*>(out.data()));
}

void RealFft::inverse(FftBuffer<std::complex<double>>& in, FftBuffer<double>& out) const {
  fftw_execute_dft_c2r(static_cast<fftw_plan>(inverse_plan_),
                       reinterpret_cast<fftw_complex*>(in.data()), out.data());
}

}  // namespace rpcover::detail
