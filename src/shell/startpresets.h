#pragma once

struct Program;

// Loads the Presets file and applies the preset chosen on the command line, else the start
// preset (an unusable number falls back to preset 0). False when not even preset 0 can be applied.
bool ApplyStartPresets(Program &program);

// Picks the desktop's language unless the Language file holds a choice.
int ChooseStartLanguage(Program &program);
