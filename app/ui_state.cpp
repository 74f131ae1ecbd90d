/*
 * Starting values of the shared screen state: welcome screen, nothing open, unscrolled.
 */
#include "app/ui_state.h"

int UiState = 0;
int UninstallPage = 0;
bool LicenseOpen = false;
bool OptionsPanelOpen = false;
bool FeedbackEditorOpen = false;
float ContentWidth = 420;
float ContentHeight = 400;
float LicenseScroll = 0;
float LicenseScrollMax = 0;
