/*
 * Loads Qt's own message catalogue for one language into the running application and takes it out
 * again on destruction.
 */
#include "desktop/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace quorvel {

QtTranslations::QtTranslations(const std::string& language) : translator_(std::make_unique<QTranslator>()) {
    // English is what Qt's texts already are.
    if (language == "en" || !QCoreApplication::instance()) return;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // For "de" this looks for qtbase_de; loaded_ becomes true only when loading and installing
    // both succeed.
    loaded_ = translator_->load("qtbase_" + QString::fromStdString(language), folder) &&
              QCoreApplication::installTranslator(translator_.get());
}

QtTranslations::~QtTranslations() {
    if (loaded_ && QCoreApplication::instance()) QCoreApplication::removeTranslator(translator_.get());
}

}  // namespace quorvel
