#pragma once
// The wrapper program's whole work: one modal alert that says where the filter is found.

class QMessageBox;

namespace wrapper {

// Where the filter is found: the alert's informative text.
inline constexpr const char* kWhereToFind = "In Motion, find Quorin Pro CST under Filters > Quorin Pro.";

// Fills an alert with the wrapper's texts and its one "OK" button.
void fillWrapperAlert(QMessageBox& alert);

// Shows the alert until it is dismissed and returns the exit status, 0. Needs the application
// object; no event loop runs beyond the alert's own and no other window is shown.
int showWrapperAlert();

} // namespace wrapper
