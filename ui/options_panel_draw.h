// The options panel below the welcome page, drawn while it is open.
#pragma once

void DrawOptionsPanel();
