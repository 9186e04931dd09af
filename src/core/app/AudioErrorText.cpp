/*
 * Appends the error code in decimal to the caller's message, parting lines with CR LF.
 */
#include "core/app/AudioErrorText.h"

namespace sonavel::core {

std::string audioErrorText(std::string_view message, int errorCode) {
    std::string text(message);
    text += "\r\n\r\nBASS Error Code: ";
    text += std::to_string(errorCode);
    text += "\r\nBASS_FX Error Code: ";
    return text;
}

} // namespace sonavel::core
