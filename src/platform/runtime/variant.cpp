#include "platform/runtime/variant.h"

namespace rt {

RuntimeError::RuntimeError(int number, const QString& message)
    : std::runtime_error(message.toStdString()), number_(number), message_(message) {}

}  // namespace rt
