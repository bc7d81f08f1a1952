#pragma once

#include <string>
#include <vector>

namespace quorvel::integration {

// True when the OCR program (tesseract) is installed.
bool canReadScreenText();

// The words among `words` in the order a screenshot shows them, read by OCR
// in reading order (rows top to bottom, each left to right); a word read
// more than once counts where it is first read, one not read is left out.
// `crop` is ImageMagick geometry ("300x768+0+0"), or "" for the whole image.
std::vector<std::string> wordsInReadingOrder(const std::string& screenshot, const std::vector<std::string>& words,
                                             const std::string& crop = "");

}  // namespace quorvel::integration
