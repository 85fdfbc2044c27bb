#pragma once
// The question a quit asks when the project could not be saved: stay, and keep the edits for a
// later save, or quit without them.

#include <string>

class QWidget;

// Shows the alert on the window and waits for the answer; true when the user quits anyway. "Stay"
// is the default button and the answer of Escape. `failure` names the file and the reason.
bool quitWithoutSaving(QWidget* window, const std::string& failure);
