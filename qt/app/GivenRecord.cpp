/*
 * Finds a result file in the command line or in dropped data, and watches widgets for such drops.
 * The event filter uses DroppedRecordFile both to accept a drag and to take the drop, so a drag is
 * accepted here only if it carries a local file.
 */
#include "qt/app/GivenRecord.h"

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace telso::app {

QString RecordFileArgument(const QStringList& arguments) {
  // The first argument is the program's name, so a file needs at least two.
  if (arguments.size() < 2 || arguments[1].isEmpty()) return {};
  const QString& argument = arguments[1];
  const QString file = argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)
                           ? QUrl(argument).toLocalFile()
                           : argument;
  // A file: URL that gives no local name counts as no file; without this check the empty name
  // would go on to be made absolute.
  if (file.isEmpty()) return {};
  return QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
}

QString DroppedRecordFile(const QMimeData* mime) {
  if (mime == nullptr || !mime->hasUrls()) return {};
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) return QDir::toNativeSeparators(url.toLocalFile());
  }
  return {};
}

RecordDropTarget::RecordDropTarget(QObject* parent, std::initializer_list<QWidget*> widgets,
                                   std::function<void(const QString& file)> open)
    : QObject(parent), open_(std::move(open)) {
  for (QWidget* widget : widgets) {
    // Qt sends drag and drop events only to widgets that accept drops, so the filter alone would
    // see none.
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
  }
}

bool RecordDropTarget::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
      auto* drag = dynamic_cast<QDragMoveEvent*>(event);
      if (drag == nullptr || DroppedRecordFile(drag->mimeData()).isEmpty()) break;
      drag->setDropAction(Qt::CopyAction);
      drag->accept();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = dynamic_cast<QDropEvent*>(event);
      const QString file = drop == nullptr ? QString() : DroppedRecordFile(drop->mimeData());
      if (file.isEmpty()) break;
      drop->setDropAction(Qt::CopyAction);
      drop->accept();
      // Once the drop has ended: the program the file came from waits for
      // its end, and opening may show an error report.
      QMetaObject::invokeMethod(
          this, [this, file] { open_(file); }, Qt::QueuedConnection);
      return true;
    }
    default: break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace telso::app
