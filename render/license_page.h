// The install notes shown over the welcome page.
#pragma once

void DrawLicensePage();
