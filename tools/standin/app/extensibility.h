#pragma once

// The connection interface every VB6 add-in answers: a dual interface whose five methods carry
// the DISPIDs 1 to 5 in this order.

#include "com/win.h"

namespace tessaly::standin::app {

// {B65AD801-ABAF-11D0-BB8B-00A0C90F2744}
inline constexpr IID kIidExtensibility2 = {
    0xB65AD801, 0xABAF, 0x11D0, {0xBB, 0x8B, 0x00, 0xA0, 0xC9, 0x0F, 0x27, 0x44}};

struct Extensibility2 : public IDispatch {
  virtual HRESULT STDMETHODCALLTYPE OnConnection(IDispatch* application, LONG connectMode,
                                                 IDispatch* addInInst, SAFEARRAY** custom) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnDisconnection(LONG removeMode, SAFEARRAY** custom) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnAddInsUpdate(SAFEARRAY** custom) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnStartupComplete(SAFEARRAY** custom) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnBeginShutdown(SAFEARRAY** custom) = 0;
};

// How the IDE connected an add-in (OnConnection) and why it disconnects one (OnDisconnection).
enum ConnectMode : LONG {
  kAfterStartup = 0,
  kStartup = 1,
  kExternal = 2,
  kCommandLine = 3,
};
enum RemoveMode : LONG {
  kHostShutdown = 0,
  kUserClosed = 1,
};

}  // namespace tessaly::standin::app
