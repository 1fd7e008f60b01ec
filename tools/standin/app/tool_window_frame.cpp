#include "tools/standin/app/tool_window_frame.h"

#include "com/unicode.h"
#include "tools/standin/app/window_class.h"
#include "tools/standin/standin.h"

namespace tessaly::standin::app {

namespace {

constexpr wchar_t kClassName[] = L"StandInToolWindow";

}  // namespace

void ToolWindowFrame::RegisterWindowClass(HINSTANCE instance) {
  RegisterWindowClassOf(instance, kClassName, &ToolWindowFrame::Procedure, COLOR_BTNFACE);
}

ToolWindowFrame::ToolWindowFrame(HWND owner, const host::memory::ToolWindowRecord& record)
    : addIn_(record.addIn), model_(record.window) {
  const std::wstring caption = com::Widen(record.caption);
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, caption.c_str(),
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 620, 60, 380, 520, owner,
                            nullptr, GetModuleHandleW(nullptr), this);
  site_ = new DocumentSite(window_, caption);
  const com::ComPtr<IDispatch> document = DocumentDispatch(record.document);
  if (!site_->Activate(document.Get(), problem_)) {
    InvalidateRect(window_, nullptr, TRUE);
  }
}

ToolWindowFrame::~ToolWindowFrame() {
  Close();
}

void ToolWindowFrame::Close() {
  if (site_) {
    const com::ComPtr<DocumentSite> site = std::exchange(site_, nullptr);
    site->Close();
  }
  if (window_ != nullptr) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(std::exchange(window_, nullptr));
  }
}

bool ToolWindowFrame::PreTranslate(MSG& message) {
  if (!site_ || window_ == nullptr ||
      (message.hwnd != window_ && IsChild(window_, message.hwnd) == FALSE)) {
    return false;
  }
  const com::ComPtr<DocumentSite> site = site_;
  return site->PreTranslate(message);
}

void ToolWindowFrame::ShowView(bool visible) {
  if (window_ != nullptr) {
    ShowWindow(window_, visible ? SW_SHOW : SW_HIDE);
    if (visible && site_) {
      site_->Resize();
    }
  }
}

void ToolWindowFrame::FocusView() {
  if (window_ != nullptr) {
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    SetFocus(window_);
  }
}

host::WindowHandle ToolWindowFrame::ViewHandle() {
  return reinterpret_cast<host::WindowHandle>(window_);
}

LRESULT CALLBACK ToolWindowFrame::Procedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* frame = reinterpret_cast<ToolWindowFrame*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (frame == nullptr) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  if (frame->window_ == nullptr) {
    frame->window_ = window;
  }
  return frame->Handle(message, wParam, lParam);
}

LRESULT ToolWindowFrame::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      // The close box hides the window; the document stays.
      ShowWindow(window_, SW_HIDE);
      if (const auto model = model_.lock()) {
        model->CloseByUser();
      }
      return 0;
    case WM_SIZE:
      if (site_) {
        site_->Resize();
      }
      return 0;
    case WM_PAINT:
      if (!problem_.empty()) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window_, &paint);
        RECT area{};
        GetClientRect(window_, &area);
        InflateRect(&area, -8, -8);
        SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, problem_.c_str(), -1, &area, DT_WORDBREAK);
        EndPaint(window_, &paint);
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace tessaly::standin::app
