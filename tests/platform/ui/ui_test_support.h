// Shared fixture of the window-layer tests: scripted dialogs, a recorded
// program end, and no form left behind.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"

struct ExitRecorder {
  std::vector<ui::ExitReason> reasons;
  bool called() const { return !reasons.empty(); }
};

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousHook_ = ui::setExitHook([this](ui::ExitReason r) { exits.reasons.push_back(r); });
  }
  void TearDown() override {
    ui::End();
    ui::flushUnloadedForms();
    ui::setExitHook(previousHook_);
    ui::Screen::resetSize();
  }

  ui::ScopedScriptedDialogs dialogs;
  ExitRecorder exits;

 private:
  ui::ExitHook previousHook_;
};
