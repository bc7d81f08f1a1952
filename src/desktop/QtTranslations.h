#pragma once

#include <memory>
#include <string>

class QTranslator;

namespace quorvel {

// Qt's own texts (the file dialog's "Look in:", "Cancel", ...) in the
// language our own texts use. Installed on creation, removed on destruction;
// without Qt's translation files the texts stay English.
class QtTranslations {
public:
    explicit QtTranslations(const std::string& language);
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    bool loaded() const { return loaded_; }

private:
    std::unique_ptr<QTranslator> translator_;
    bool loaded_ = false;
};

}  // namespace quorvel
