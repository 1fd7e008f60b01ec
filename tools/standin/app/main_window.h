#pragma once

// The stand-in IDE's main window: an MDI frame with the project explorer on the left and the
// code panes in the client area; the File menu adds, removes and renames projects, the Add-Ins
// menu holds the Add-In Manager and, below it, the controls that add-ins put on the "Add-Ins"
// command bar. It owns the in-memory IDE with its automation root, the add-ins and the tool
// window frames.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "com/com.h"
#include "host/files/loader.h"
#include "host/memory/ide.h"
#include "tools/standin/app/addin_host.h"
#include "tools/standin/app/code_pane_view.h"
#include "tools/standin/app/project_explorer.h"
#include "tools/standin/app/tool_window_frame.h"

namespace tessaly::standin::app {

struct StartOptions {
  std::vector<std::wstring> files;  // .vbp and .vbg files and Office documents to open
  std::string encoding = "Windows-1252";
  bool fromCommandLine = false;  // /cmd: only command-line-safe add-ins, connect mode 3
  // --vba: acts as Office's VBA editor: its object model, its add-in registry, its folders.
  bool vba = false;
};

class MainWindow {
 public:
  static void RegisterClasses(HINSTANCE instance);

  explicit MainWindow(const StartOptions& options);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Shows the window, connects the start-up add-ins and runs the message loop until the IDE
  // closes; returns the exit code.
  int Run();

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Create();
  void Layout();
  void Command(int id);
  void FillAddInsMenu(HMENU menu);
  void ClickAddInItem(std::size_t index);
  void ShowCodeWindowMenu(POINT at);
  void OpenProjectFile(const std::filesystem::path& file);
  void AddProject();
  void RemoveProject();
  void RenameProject();
  void ProjectsChanged();
  void AttachCodePanes();
  void OpenComponent(const std::shared_ptr<host::memory::MemoryComponent>& component);
  void MakeFrame(const host::memory::ToolWindowRecord& record);
  void CloseWindowsOf(const std::shared_ptr<host::AddIn>& addIn);
  bool TranslateForToolWindows(MSG& message);
  void Shutdown();
  void Report(const std::string& text, const wchar_t* caption);

  StartOptions options_;
  std::wstring title_;
  std::shared_ptr<host::memory::MemoryVbe> vbe_;
  com::ComPtr<IDispatch> application_;
  HWND window_ = nullptr;
  HWND mdiClient_ = nullptr;
  std::shared_ptr<host::memory::WindowView> mainView_;
  HMENU addInsMenu_ = nullptr;
  std::unique_ptr<ProjectExplorer> explorer_;
  std::unique_ptr<AddInHost> addIns_;
  std::vector<std::shared_ptr<ToolWindowFrame>> frames_;
  std::map<const host::memory::MemoryCodeModule*, std::shared_ptr<CodePaneView>> panes_;
  std::vector<std::weak_ptr<host::memory::MemoryCommandBarControl>> menuControls_;
  std::vector<host::Subscription> subscriptions_;
  bool shutDown_ = false;
};

}  // namespace tessaly::standin::app
