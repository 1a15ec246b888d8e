// The settings not yet saved, kept ready for a signal that ends the editor
// without the user's word (a closed terminal, a shutdown), so that nothing
// the user typed is lost: the runtime's ending path writes them.
#include <string>
#include <vector>

#include "cfgedit.h"
#include "dos.h"

namespace {

constexpr std::string_view kSavedMark = "-saved";
// The stem when no file was loaded or saved.
constexpr std::string_view kProgramName = "cfgedit";
constexpr std::string_view kKeptText = "cfgedit: the unsaved changes are in ";
constexpr std::string_view kLostText =
    "cfgedit: the unsaved changes could not be written anywhere\n";

// The name of the file last loaded or saved, as a loadable configuration
// name: its last part up to the first dot.
std::string LoadedStem(const std::string& host_path) {
  const std::string name = LastPartOfPath(host_path);
  const std::string stem = name.substr(0, name.find('.'));
  return stem.empty() ? std::string(kProgramName) : stem;
}

EmergencyCopyPlan PlanForSettings() {
  EmergencyCopyPlan plan;
  const std::string here = GetCurrentDirectory(kCurrentDrive);
  int code = 0;
  const std::string loaded =
      editor.ConfigFileName.empty() ? std::string() : HostPath(editor.ConfigFileName.view(), &code);
  if (!loaded.empty() && code == 0) {
    plan.directories.push_back(AbsoluteHostPath(DirectoryOfPath(loaded)));
    plan.stem = LoadedStem(loaded);
  } else {
    plan.stem = kProgramName;
  }
  if (!here.empty() && (plan.directories.empty() || plan.directories.front() != here)) {
    plan.directories.push_back(here);
  }
  plan.stem += kSavedMark;
  plan.extension = kConfigExtension;
  plan.contents = ConfigFileBytes();
  plan.kept_text = kKeptText;
  plan.lost_text = kLostText;
  return plan;
}

}  // namespace

void KeepUnsavedEdits() {
  if (!editor.Modified) return DisarmEmergencyCopy();
  ArmEmergencyCopy(PlanForSettings());
}

void ForgetUnsavedEdits() { DisarmEmergencyCopy(); }
