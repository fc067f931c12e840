#pragma once

// Our own COM objects: the web view component calls back through interfaces that we implement
// (completion and event handlers, the environment options). mingw-w64 has no WRL helpers for
// writing such classes, so this is the small part of them that we need.

#include <windows.h>
// windows.h first: the COM headers depend on its types.
#include <unknwn.h>

#include <atomic>
#include <functional>
#include <utility>

namespace orvex::host::win {

// Reference counting and QueryInterface for a class implementing `Interface` and answering to
// each of `Ids` (the interface's own IID and those of the interfaces it extends). Objects start
// with one reference, owned by whoever made them; the last Release deletes them.
template <typename Interface, const IID&... Ids>
class ComObject : public Interface {
 public:
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(id, IID_IUnknown) || (IsEqualIID(id, Ids) || ...)) {
      *out = static_cast<Interface*>(this);
      this->AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;

 private:
  std::atomic<ULONG> references_{1};
};

// A handler interface whose one method is Invoke(Args...), answered by a function.
template <typename Interface, const IID& Id, typename... Args>
class Handler final : public ComObject<Interface, Id> {
 public:
  using Function = std::function<HRESULT(Args...)>;
  explicit Handler(Function function) : function_(std::move(function)) {}

  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return function_(args...); }

 private:
  Function function_;
};

// Holds one reference to a COM object and releases it at the end; the part of a smart pointer
// that the binding needs.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  // Takes over a reference the caller owns (a new object, or an out-parameter filled for us).
  static Ref adopt(T* raw) {
    Ref r;
    r.raw_ = raw;
    return r;
  }
  // Adds a reference of its own.
  static Ref share(T* raw) {
    if (raw != nullptr) raw->AddRef();
    return adopt(raw);
  }
  Ref(const Ref& other) : raw_(other.raw_) {
    if (raw_ != nullptr) raw_->AddRef();
  }
  Ref(Ref&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)) {}
  Ref& operator=(Ref other) noexcept {
    std::swap(raw_, other.raw_);
    return *this;
  }
  ~Ref() { reset(); }

  void reset() {
    if (T* raw = std::exchange(raw_, nullptr)) raw->Release();
  }
  T* get() const { return raw_; }
  T* operator->() const { return raw_; }
  explicit operator bool() const { return raw_ != nullptr; }
  // For out-parameters: releases what is held and lends the slot.
  T** put() {
    reset();
    return &raw_;
  }

  // The same object seen through another of its interfaces; empty when it has none.
  template <typename U>
  Ref<U> query(const IID& id) const {
    Ref<U> other;
    if (raw_ != nullptr &&
        FAILED(raw_->QueryInterface(id, reinterpret_cast<void**>(other.put())))) {
      other.reset();
    }
    return other;
  }

 private:
  T* raw_ = nullptr;
};

// A new handler object, owned by the returned reference.
template <typename H>
Ref<H> makeHandler(typename H::Function function) {
  return Ref<H>::adopt(new H(std::move(function)));
}

}  // namespace orvex::host::win
