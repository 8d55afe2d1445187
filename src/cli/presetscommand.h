#pragma once

#include <QStringList>

// sonivex-cli presets [PRESETS-FILE]: the start preset, then every preset with the encoder
// arguments that applying it gives.
int RunPresetsCommand(const QStringList &arguments);

// The text of "sonivex-cli presets --help".
extern const char *const PresetsHelp;
