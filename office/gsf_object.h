#pragma once

// Ownership of libgsf's objects (GObjects, released with g_object_unref) and of its errors.

#include <glib-object.h>

#include <string>

namespace tessaly::office {

template <typename T>
class GsfObject {
 public:
  GsfObject() = default;
  explicit GsfObject(T* object) : object_(object) {}
  ~GsfObject() { Reset(); }
  GsfObject(GsfObject&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
  GsfObject& operator=(GsfObject&& other) noexcept {
    if (this != &other) {
      Reset();
      object_ = other.object_;
      other.object_ = nullptr;
    }
    return *this;
  }
  GsfObject(const GsfObject&) = delete;
  GsfObject& operator=(const GsfObject&) = delete;

  T* Get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void Reset() {
    if (object_ != nullptr) {
      g_object_unref(object_);
      object_ = nullptr;
    }
  }

 private:
  T* object_ = nullptr;
};

// A GError filled in by a libgsf call, freed when it ends.
class GsfErrorHolder {
 public:
  GsfErrorHolder() = default;
  ~GsfErrorHolder() {
    if (error_ != nullptr) {
      g_error_free(error_);
    }
  }
  GsfErrorHolder(const GsfErrorHolder&) = delete;
  GsfErrorHolder& operator=(const GsfErrorHolder&) = delete;

  GError** Out() { return &error_; }
  // Its message, or `otherwise` when the call set none.
  std::string Message(const char* otherwise) const {
    return error_ != nullptr && error_->message != nullptr ? error_->message : otherwise;
  }

 private:
  GError* error_ = nullptr;
};

}  // namespace tessaly::office
