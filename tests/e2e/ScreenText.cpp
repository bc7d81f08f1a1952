/*
 * Hands a screenshot to ImageMagick and tesseract as child processes, then orders the wanted words
 * by where each first stands in the recognised text.
 */
#include "ScreenText.h"

#include <algorithm>
#include <utility>

#include "XfceSession.h"

namespace quorvel::integration {

bool canReadScreenText() { return runProgram({"sh", "-c", "command -v tesseract"}).status == 0; }

std::vector<std::string> wordsInReadingOrder(const std::string& screenshot, const std::vector<std::string>& words,
                                             const std::string& crop) {
    const std::string enlarged = screenshot + ".ocr.png";
    std::vector<std::string> convert{"convert", screenshot};
    if (!crop.empty()) convert.insert(convert.end(), {"-crop", crop, "+repage"});
    // Labels are small: twice the size reads far more reliably.
    convert.insert(convert.end(), {"-resize", "200%", enlarged});
    // A failed conversion answers like a screen on which none of the words was read.
    if (runProgram(convert).status != 0) return {};
    const std::string text = runProgram({"tesseract", enlarged, "-"}).out;
    std::vector<std::pair<std::size_t, std::string>> found;
    for (const std::string& word : words) {
        if (const std::size_t at = text.find(word); at != std::string::npos) found.emplace_back(at, word);
    }
    // Pairs compare by offset first; words starting at the same offset, one beginning the other,
    // fall back to text order, shorter first.
    std::sort(found.begin(), found.end());
    std::vector<std::string> order;
    for (auto& [at, word] : found) order.push_back(std::move(word));
    return order;
}

}  // namespace quorvel::integration
