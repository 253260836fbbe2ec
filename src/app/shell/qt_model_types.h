#pragma once
// Qt's list model bases as QML's type tools see them. Qt Quick takes them as models without
// a declaration; the declaration lets qmllint follow the properties, methods and signals our
// models inherit from them. Nothing includes this header: the module's type registration
// reads it.

#include <QtQml/qqmlregistration.h>
#include <QAbstractItemModel>
#include <QAbstractListModel>

namespace vestrel {

struct QAbstractItemModelForeign {
    Q_GADGET
    QML_FOREIGN(QAbstractItemModel)
    QML_ANONYMOUS
};

struct QAbstractListModelForeign {
    Q_GADGET
    QML_FOREIGN(QAbstractListModel)
    QML_ANONYMOUS
};

}  // namespace vestrel
