#include "tools/standin/app/main_window.h"

#include <commctrl.h>
#include <commdlg.h>

#include <cstdio>
#include <stdexcept>

#include "base/error.h"
#include "com/unicode.h"
#include "tools/standin/app/dialogs.h"
#include "tools/standin/app/window_class.h"
#include "tools/standin/standin.h"

namespace tessaly::standin::app {

namespace {

constexpr wchar_t kClassName[] = L"StandInMainWindow";
constexpr wchar_t kVisualBasic6Title[] = L"Stand-in IDE";
constexpr wchar_t kVbaTitle[] = L"Stand-in VBA Editor";
constexpr wchar_t kAddInsBar[] = L"Add-Ins";
constexpr int kExplorerWidth = 220;

enum : int {
  kAddProject = 1001,
  kRemoveProject,
  kRenameProject,
  kExit = 1009,
  kAddInManager = 2001,
  kFirstAddInItem = 3000,
  kLastAddInItem = 3999,
  kCascade = 4001,
  kTile,
  kFirstMdiChild = 5000,
};

// The main window as the IDE's MainWindow: its handle, and shown with the IDE.
class MainView : public host::memory::WindowView {
 public:
  explicit MainView(HWND window) : window_(window) {}
  void ShowView(bool visible) override { ShowWindow(window_, visible ? SW_SHOW : SW_HIDE); }
  void FocusView() override { SetForegroundWindow(window_); }
  host::WindowHandle ViewHandle() override { return reinterpret_cast<host::WindowHandle>(window_); }

 private:
  HWND window_;
};

HMENU MakeMenuBar(HMENU& addIns, HMENU& windows) {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, kAddProject, L"&Add Project...");
  AppendMenuW(file, MF_STRING, kRemoveProject, L"&Remove Project");
  AppendMenuW(file, MF_STRING, kRenameProject, L"Re&name Project...");
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(file, MF_STRING, kExit, L"E&xit");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
  addIns = CreatePopupMenu();
  AppendMenuW(addIns, MF_STRING, kAddInManager, L"&Add-In Manager...");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(addIns), L"&Add-Ins");
  windows = CreatePopupMenu();
  AppendMenuW(windows, MF_STRING, kCascade, L"&Cascade");
  AppendMenuW(windows, MF_STRING, kTile, L"&Tile");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(windows), L"&Window");
  return bar;
}

}  // namespace

void MainWindow::RegisterClasses(HINSTANCE instance) {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_TREEVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  RegisterWindowClassOf(instance, kClassName, &MainWindow::Procedure, COLOR_APPWORKSPACE);
  CodePaneView::RegisterWindowClass(instance);
  ToolWindowFrame::RegisterWindowClass(instance);
  RegisterDialogClass(instance);
}

MainWindow::MainWindow(const StartOptions& options)
    : options_(options),
      title_(options.vba ? kVbaTitle : kVisualBasic6Title),
      vbe_(std::make_shared<host::memory::MemoryVbe>()) {
  for (const char* bar : {"Add-Ins", "Code Window"}) {
    if (!vbe_->Bars()->Find(bar)) {
      vbe_->Bars()->AddBar(bar);
    }
  }
  const Dialect dialect = options_.vba ? Dialect::Vba : Dialect::VisualBasic6;
  application_ = MakeVbe(vbe_, dialect);
  Create();
  // CreateToolWindow makes the document of whatever class the add-in names; its frame is made
  // before CreateToolWindow returns.
  vbe_->ToolWindows()->SetAnyDocumentClass(&CreateComDocument);
  subscriptions_.push_back(vbe_->ToolWindows()->ToolWindowCreated().Subscribe(
      [this](const host::memory::ToolWindowRecord& record) { MakeFrame(record); }));
  const auto& projects = vbe_->Projects();
  subscriptions_.push_back(projects->ItemAdded().Subscribe([this](auto) { ProjectsChanged(); }));
  subscriptions_.push_back(projects->ItemRemoved().Subscribe([this](auto) { ProjectsChanged(); }));
  subscriptions_.push_back(
      projects->ItemRenamed().Subscribe([this](auto, const std::string&) { ProjectsChanged(); }));
  for (const std::wstring& file : options_.files) {
    OpenProjectFile(std::filesystem::path(file));
  }
  ProjectsChanged();
  const AddInRegistry registry = options_.vba ? VbaAddIns() : VisualBasic6AddIns();
  addIns_ = std::make_unique<AddInHost>(
      vbe_, application_, dialect, registry, ReadAddInRegistry(registry),
      [this](const std::shared_ptr<host::AddIn>& addIn) { CloseWindowsOf(addIn); });
}

MainWindow::~MainWindow() {
  Shutdown();
}

void MainWindow::Create() {
  HMENU windows = nullptr;
  HMENU bar = MakeMenuBar(addInsMenu_, windows);
  window_ = CreateWindowExW(0, kClassName, title_.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0,
                            0, 1000, 740, nullptr, bar, GetModuleHandleW(nullptr), this);
  CLIENTCREATESTRUCT client{windows, kFirstMdiChild};
  mdiClient_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr,
                               WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL, 0,
                               0, 0, 0, window_, nullptr, GetModuleHandleW(nullptr), &client);
  explorer_ = std::make_unique<ProjectExplorer>(
      window_, vbe_->Projects(), options_.vba,
      [this](const std::shared_ptr<host::memory::MemoryComponent>& component) {
        OpenComponent(component);
      });
  mainView_ = std::make_shared<MainView>(window_);
  vbe_->Main()->SetView(mainView_);
  Layout();
}

void MainWindow::Layout() {
  RECT area{};
  GetClientRect(window_, &area);
  MoveWindow(explorer_->Handle(), 0, 0, kExplorerWidth, area.bottom, TRUE);
  MoveWindow(mdiClient_, kExplorerWidth, 0, area.right - kExplorerWidth, area.bottom, TRUE);
}

int MainWindow::Run() {
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
  for (const std::string& failure : addIns_->ConnectAtStartup(options_.fromCommandLine)) {
    Report(failure, L"Add-Ins");
  }
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (TranslateForToolWindows(message) || TranslateMDISysAccel(mdiClient_, &message) != FALSE) {
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

bool MainWindow::TranslateForToolWindows(MSG& message) {
  if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST) {
    return false;
  }
  for (const auto& frame : frames_) {
    if (frame->PreTranslate(message)) {
      return true;
    }
  }
  return false;
}

void MainWindow::Report(const std::string& text, const wchar_t* caption) {
  std::fprintf(stderr, "%s\n", text.c_str());
  MessageBoxW(window_, com::Widen(text).c_str(), caption, MB_OK | MB_ICONEXCLAMATION);
}

// ---- Projects --------------------------------------------------------------------------------

void MainWindow::OpenProjectFile(const std::filesystem::path& file) {
  try {
    host::files::LoadOptions load{options_.encoding};
    // As the VBA editor, whose locked projects refuse their code.
    load.lockProjectsLockedForViewing = options_.vba;
    host::files::ProjectLoader loader(vbe_->Model(), load);
    loader.Load(file);
    for (const auto& warning : loader.Warnings()) {
      std::fprintf(stderr, "%s\n", warning.Text().c_str());
    }
  } catch (const std::exception& error) {
    Report(error.what(), title_.c_str());
  }
}

void MainWindow::AddProject() {
  wchar_t path[MAX_PATH * 4] = L"";
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = window_;
  dialog.lpstrFilter = options_.vba ? L"Office documents\0*.xls;*.xlsm;*.xlsb;*.xla;*.xlam;*.doc;"
                                      L"*.docm;*.dot;*.dotm;*.ppt;*.pptm;*.ppam\0All files\0*.*\0"
                                    : L"Projects and groups (*.vbp;*.vbg)\0*.vbp;*.vbg\0All "
                                      L"files\0*.*\0";
  dialog.lpstrFile = path;
  dialog.nMaxFile = MAX_PATH * 4;
  dialog.lpstrTitle = L"Add Project";
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (GetOpenFileNameW(&dialog) != FALSE) {
    OpenProjectFile(std::filesystem::path(path));
  }
}

void MainWindow::RemoveProject() {
  const auto project = explorer_->SelectedProject();
  if (!project) {
    MessageBoxW(window_, L"Select a project in the project explorer first.", title_.c_str(), MB_OK);
    return;
  }
  vbe_->Projects()->Remove(project->StoredName());
}

void MainWindow::RenameProject() {
  const auto project = explorer_->SelectedProject();
  if (!project) {
    MessageBoxW(window_, L"Select a project in the project explorer first.", title_.c_str(), MB_OK);
    return;
  }
  const std::string oldName = project->StoredName();
  const auto name =
      PromptForText(window_, L"Rename Project", L"Project name:", com::Widen(oldName));
  if (!name || name->empty() || com::Narrow(*name) == oldName) {
    return;
  }
  try {
    vbe_->Projects()->Rename(oldName, com::Narrow(*name));
  } catch (const base::Error& error) {
    Report(error.Description(), title_.c_str());
  }
}

void MainWindow::ProjectsChanged() {
  explorer_->Rebuild();
  AttachCodePanes();
}

// Every code module gets its view, so that the pane follows Visible, SetFocus and SetSelection
// from any caller; the views of removed modules go.
void MainWindow::AttachCodePanes() {
  std::map<const host::memory::MemoryCodeModule*, std::shared_ptr<CodePaneView>> kept;
  for (const auto& project : vbe_->Projects()->All()) {
    for (const auto& component : project->Components()->All()) {
      const auto& module = component->Module();
      if (!module) {
        continue;
      }
      const auto existing = panes_.find(module.get());
      if (existing != panes_.end()) {
        kept.insert(*existing);
        continue;
      }
      try {
        module->CodePane();
      } catch (const base::Error&) {
        continue;  // a component without a code window
      }
      const std::weak_ptr<host::memory::MemoryCodePane> pane = PaneOf(*module);
      CodePaneView::Events events{
          [this, pane] { vbe_->SetActiveCodePane(pane.lock()); },
          [this](POINT at) { ShowCodeWindowMenu(at); },
      };
      auto view = std::make_shared<CodePaneView>(
          mdiClient_,
          com::Widen(project->StoredName() + " - " + component->StoredName() + " (Code)"), module,
          std::move(events));
      view->Attach(PaneOf(*module));
      kept.emplace(module.get(), std::move(view));
    }
  }
  panes_ = std::move(kept);
}

void MainWindow::OpenComponent(const std::shared_ptr<host::memory::MemoryComponent>& component) {
  const auto& module = component->Module();
  if (!module) {
    return;
  }
  const auto view = panes_.find(module.get());
  if (view != panes_.end()) {
    view->second->Open();
  }
}

// ---- Add-ins and their windows ---------------------------------------------------------------

void MainWindow::FillAddInsMenu(HMENU menu) {
  while (GetMenuItemCount(menu) > 1) {
    DeleteMenu(menu, 1, MF_BYPOSITION);
  }
  menuControls_.clear();
  const auto bar = vbe_->Bars()->Find("Add-Ins");
  if (!bar) {
    return;
  }
  const auto& controls = bar->ControlList()->All();
  if (!controls.empty()) {
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  }
  for (const auto& control : controls) {
    if (menuControls_.size() > kLastAddInItem - kFirstAddInItem) {
      break;
    }
    const std::wstring caption = com::Widen(control->Caption());
    AppendMenuW(menu, MF_STRING, kFirstAddInItem + menuControls_.size(), caption.c_str());
    menuControls_.push_back(control);
  }
}

// The context menu of a code pane: the controls of the "Code Window" bar.
void MainWindow::ShowCodeWindowMenu(POINT at) {
  const auto bar = vbe_->Bars()->Find("Code Window");
  if (!bar || bar->ControlList()->All().empty()) {
    return;
  }
  const std::vector<std::shared_ptr<host::memory::MemoryCommandBarControl>> controls =
      bar->ControlList()->All();
  com::UniqueHmenu menu(CreatePopupMenu());
  for (std::size_t i = 0; i < controls.size(); ++i) {
    AppendMenuW(menu.Get(), MF_STRING, i + 1, com::Widen(controls[i]->Caption()).c_str());
  }
  const auto chosen = static_cast<std::size_t>(
      TrackPopupMenu(menu.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, window_, nullptr));
  if (chosen >= 1 && chosen <= controls.size() && !controls[chosen - 1]->Deleted()) {
    vbe_->EventSources()->ClickControl(controls[chosen - 1]);
  }
}

void MainWindow::ClickAddInItem(std::size_t index) {
  if (index >= menuControls_.size()) {
    return;
  }
  const auto control = menuControls_[index].lock();
  if (control && !control->Deleted()) {
    vbe_->EventSources()->ClickControl(control);
  }
}

void MainWindow::MakeFrame(const host::memory::ToolWindowRecord& record) {
  auto frame = std::make_shared<ToolWindowFrame>(window_, record);
  // The window follows Visible and SetFocus through its frame from now on.
  record.window->SetView(frame);
  frames_.push_back(std::move(frame));
}

void MainWindow::CloseWindowsOf(const std::shared_ptr<host::AddIn>& addIn) {
  vbe_->ToolWindows()->DestroyToolWindowsOf(addIn);
  std::erase_if(frames_, [&](const std::shared_ptr<ToolWindowFrame>& frame) {
    if (frame->AddIn() != addIn) {
      return false;
    }
    frame->Close();
    return true;
  });
}

void MainWindow::Shutdown() {
  if (shutDown_) {
    return;
  }
  shutDown_ = true;
  if (addIns_) {
    addIns_->DisconnectAll();
  }
  for (const auto& frame : frames_) {
    frame->Close();
  }
  frames_.clear();
}

// ---- Messages --------------------------------------------------------------------------------

void MainWindow::Command(int id) {
  switch (id) {
    case kAddProject:
      AddProject();
      break;
    case kRemoveProject:
      RemoveProject();
      break;
    case kRenameProject:
      RenameProject();
      break;
    case kExit:
      PostMessageW(window_, WM_CLOSE, 0, 0);
      break;
    case kAddInManager:
      RunAddInManager(window_, *addIns_);
      break;
    case kCascade:
      SendMessageW(mdiClient_, WM_MDICASCADE, 0, 0);
      break;
    case kTile:
      SendMessageW(mdiClient_, WM_MDITILE, MDITILE_VERTICAL, 0);
      break;
    default:
      if (id >= kFirstAddInItem && id <= kLastAddInItem) {
        ClickAddInItem(static_cast<std::size_t>(id - kFirstAddInItem));
      }
      break;
  }
}

LRESULT CALLBACK MainWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* main = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (main == nullptr || main->mdiClient_ == nullptr) {
    if (message == WM_DESTROY) {
      PostQuitMessage(0);
    }
    return DefFrameProcW(window, nullptr, message, wParam, lParam);
  }
  return main->Handle(message, wParam, lParam);
}

LRESULT MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Layout();
      return 0;
    case WM_INITMENUPOPUP:
      if (reinterpret_cast<HMENU>(wParam) == addInsMenu_) {
        FillAddInsMenu(addInsMenu_);
      }
      break;
    case WM_COMMAND:
      if (lParam == 0) {
        Command(LOWORD(wParam));
      }
      break;
    case WM_NOTIFY:
      if (explorer_ && explorer_->Notify(*reinterpret_cast<const NMHDR*>(lParam))) {
        return 0;
      }
      break;
    case WM_CLOSE:
      Shutdown();
      DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefFrameProcW(window_, mdiClient_, message, wParam, lParam);
}

}  // namespace tessaly::standin::app
