#pragma once

struct InfoTable;

// Opens the program's web page of `kind` (see WebPageAddress) in the desktop's browser. Does not
// wait for the browser. False when the kind has no address or the desktop refused it.
bool OpenWebPage(const InfoTable &info, int language, int kind, int offer = -1);
