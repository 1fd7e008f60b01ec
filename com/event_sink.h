#pragma once

// One connection to an outgoing dispinterface of a connectable object (IConnectionPointContainer,
// FindConnectionPoint, Advise): each call the source makes goes to the handler. The connection
// ends (Unadvise) when this object is destroyed; the handler is not called after that.

#include <functional>

#include "com/arguments.h"
#include "com/com.h"

namespace tessaly::com {

class EventConnection {
 public:
  // The handler gets the DISPID and the arguments (rgvarg in reverse order, as Invoke has them).
  // A base::Error it throws goes back to the source as the call's exception.
  using Handler = std::function<void(DISPID, DISPPARAMS&)>;

  // Connects to the events of source; throws base::Error ("Type mismatch") when the source has no
  // connection point for them.
  EventConnection(IUnknown* source, REFIID events, Handler handler);
  EventConnection(const EventConnection&) = delete;
  EventConnection& operator=(const EventConnection&) = delete;
  ~EventConnection();

 private:
  class Sink;

  ComPtr<IConnectionPoint> point_;
  ComPtr<Sink> sink_;
  DWORD cookie_ = 0;
};

}  // namespace tessaly::com
