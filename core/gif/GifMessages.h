// The texts of the GIF encoder's errors (UTF-8), exactly as the user reads
// them, and the size limit one of them names.
#pragma once

namespace telso::gif {

// The largest size and place GIF holds (unsigned 16 bits), of the logical
// screen and of every frame.
inline constexpr int kMaxGifDimension = 65535;

inline constexpr const char* kNoDataMessage = "Нет данных для записи в формате GIF";
inline constexpr const char* kBadColourCountMessage = "Неверное число цветов; должно быть степенью числа 2";
inline constexpr const char* kEncodingErrorMessage = "Ошибка кодировки данных в формат GIF";
inline constexpr const char* kCannotResizeMessage = "Невозможно изменить размер изображения GIF";
// GIF keeps sizes and offsets in 16 bits; larger ones would be written truncated.
inline constexpr const char* kTooLargeMessage = "Размер изображения GIF не может превышать 65535 точек";
inline constexpr const char* kReadingUnsupportedMessage = "Чтение изображений GIF не поддерживается";

// Raises EInvalidGraphicOperation with message.
[[noreturn]] void RaiseGifError(const char* message);

}  // namespace telso::gif
