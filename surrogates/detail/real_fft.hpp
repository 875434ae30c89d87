#pragma once

// Real discrete Fourier transforms of one length, planned once per length and shared by every
// thread.

#include <complex>
#include <cstddef>
#include <memory>

namespace rpcover::detail {

// A buffer of n values, aligned as the transforms' plans expect.
template <class T>
class FftBuffer {
 public:
  explicit FftBuffer(std::size_t n);
  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  T& operator[](std::size_t i) { return data_.get()[i]; }
  const T& operator[](std::size_t i) const { return data_.get()[i]; }

 private:
  struct Free {
    void operator()(T* p) const;
  };
  std::unique_ptr<T, Free> data_;
};

// The forward and inverse real transforms of length n >= 1: forward writes the n / 2 + 1 bins
// X_k = sum_t x_t exp(-2 pi i k t / n); inverse writes n * x back from the bins (unnormalised)
// and overwrites them. The plans are made once per length (under a lock, with FFTW_ESTIMATE, so
// the same arithmetic runs in every process and the result does not depend on timing) and kept
// until the program ends; executing them is safe from any thread on buffers of its own.
class RealFft {
 public:
  explicit RealFft(std::size_t n);

  std::size_t size() const { return n_; }
  std::size_t bins() const { return n_ / 2 + 1; }

  void forward(FftBuffer<double>& in, FftBuffer<std::complex<double>>& out) const;
  void inverse(FftBuffer<std::complex<double>>& in, FftBuffer<double>& out) const;

 private:
  std::size_t n_;
  void* forward_plan_;
  void* inverse_plan_;
};

}  // namespace rpcover::detail
