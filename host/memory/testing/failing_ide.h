#pragma once

// Failure injection for the tests: a decorator over the IDE's object model (host/ide.h). Every
// object it hands out wraps the inner IDE's; each operation first throws base::Error with the
// description set for its name ("CodeModule.Find", "Window.Visible", ...) and otherwise forwards.
// While a wrapper is held, the same inner object comes back as the same wrapper; signals hand
// out wrappers too; a wrapper given back as an argument reaches the inner IDE as what it wraps.
// The add-ins the IDE hands out and the documents it makes are passed on as they are.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "host/ide.h"
#include "host/memory/ide.h"

namespace tessaly::host::memory {

// The failures to inject: while set, the named operation throws base::Error with the
// description.
class FailureInjector {
 public:
  void FailOn(std::string_view operation, std::string_view description);
  void Clear(std::string_view operation);
  // Throws when a failure is set for the operation.
  void Check(std::string_view operation) const;

 private:
  std::map<std::string, std::string, std::less<>> failures_;
};

// What the wrappers of one failing IDE share: the failures and the wrapper of each inner object.
class FailingObjects {
 public:
  FailureInjector& Failures() { return failures_; }
  void Check(std::string_view operation) const { failures_.Check(operation); }

  // The wrapper of inner, made by make(inner) the first time or after the last one went;
  // nullptr for nullptr.
  template <class Kind, class Make>
  std::shared_ptr<Kind> Wrap(const std::shared_ptr<Kind>& inner, Make make) {
    if (!inner) {
      return nullptr;
    }
    const std::lock_guard lock(mutex_);
    std::weak_ptr<Object>& cached = wrappers_[inner.get()];
    if (auto wrapper = std::dynamic_pointer_cast<Kind>(cached.lock())) {
      return wrapper;
    }
    std::shared_ptr<Kind> wrapper = make(inner);
    cached = wrapper;
    return wrapper;
  }

 private:
  FailureInjector failures_;
  std::mutex mutex_;
  std::map<const Object*, std::weak_ptr<Object>> wrappers_;  // guarded by mutex_
};

// The failing decorator's root: the IDE to hand to the code under test.
class FailingVbe : public VBE, public Forwarder {
 public:
  explicit FailingVbe(std::shared_ptr<VBE> inner);

  std::shared_ptr<host::VBProjects> VBProjects() override;
  std::shared_ptr<host::CommandBars> CommandBars() override;
  std::shared_ptr<host::Windows> Windows() override;
  std::shared_ptr<host::Events> Events() override;
  std::shared_ptr<host::Addins> Addins() override;
  std::shared_ptr<host::Window> MainWindow() override;
  std::shared_ptr<host::CodePane> ActiveCodePane() override;
  std::shared_ptr<Object> Forwardee() const override { return inner_; }

  FailureInjector& Failures() { return objects_->Failures(); }

 private:
  // The inner IDE, once no failure is set for the operation.
  VBE& Checked(std::string_view operation) const;

  std::shared_ptr<VBE> inner_;
  std::shared_ptr<FailingObjects> objects_ = std::make_shared<FailingObjects>();
};

}  // namespace tessaly::host::memory
