// A viewer session for a test, on the headless backend with the recording viewer: a
// private world with a real service and a small calendar, the viewer's folder
// (C:\QUINCE, with the start page in its HTML folder) as the current directory, the viewer started
// in this process, and helpers that wait for what the viewer does.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/pm/dialog_script.h"
#include "support/service_harness.h"
#include "support/test_support.h"

namespace quince::testing {

class ViewerSession : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The headless backend, or the GTK desktop (which needs a display).
  virtual bool Headless() const { return true; }

  // Starts the service on the world (a calendar of three notes in December 2026).
  void StartService();
  // Starts the viewer with these arguments after the program name and waits until its
  // second stage has run. Whether it is up (false after -query or a failure).
  bool StartViewer(const std::vector<std::string>& args = {});
  // Ends the viewer as its message loop's end would.
  void FinishViewer();

  // Pumps messages until done holds (at most 20 s).
  bool WaitFor(const std::function<bool()>& done);
  // Chooses a menu item and pumps until the viewer was given one more page.
  bool ChooseAndWaitForPage(os2::USHORT command);
  // Runs the view dialog of command with the steps, then OK, and waits for the page.
  bool ViewThroughDialog(os2::USHORT command, std::vector<DialogStep> steps = {});

  os2::HWND Frame() const;
  os2::HWND Client() const;
  os2::HWND Viewer() const;
  std::size_t LoadCount() const;
  std::string FrameTitle() const;
  // A host path of an OS/2 path.
  static std::filesystem::path Host(const std::string& os2Path);

  std::unique_ptr<ServiceWorld> world_;
  std::unique_ptr<ServiceProcess> service_;
  std::unique_ptr<ScopedEnv> headless_;
  std::unique_ptr<ScopedEnv> desktop_;
  TempDir desktopDir_;
  std::filesystem::path folder_;  // C:\QUINCE
  bool started_ = false;
  bool finished_ = false;
};

}  // namespace quince::testing
