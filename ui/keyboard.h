#pragma once
// The keyboard habits of the users' platform that Qt's plain widgets lack.

class QWidget;

namespace brasvel::ui
{

// Enter (Return or the keypad's Enter) presses the push button that has the focus, as Space does.
void PressButtonsOnEnter(QWidget* window);

// Gives an edit or spin edit the focus with its whole text selected, so that typing replaces it.
void FocusAndSelectAll(QWidget* edit);

} // namespace brasvel::ui
