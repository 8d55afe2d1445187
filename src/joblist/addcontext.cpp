#include "joblist/addcontext.h"

#include "batch/validator.h"

void AddOptions::useValidator(const QString &validatorPath)
{
    repair = [validatorPath](const QString &file) { RepairWithValidator(validatorPath, file); };
}
