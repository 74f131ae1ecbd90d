#include "uninstall_ui/uninstall_pages.h"

// The uninstaller's pages come with the uninstaller screens; until then only the frame shows.
void DrawUninstallPage() {}
