/*
 * An unset, empty or relative variable gives underHome below the home folder; an absolute one
 * passes unchanged.
 */
#include "platform/freedesktop/XdgHome.h"

#include <QDir>

QString XdgHome(const char* variable, const QString& underHome) {
    const QString base = qEnvironmentVariable(variable);
    return base.isEmpty() || QDir::isRelativePath(base) ? QDir::homePath() + u'/' + underHome
                                                        : base;
}
