// Result files given to the window from outside its Data dialog: named on
// the command line (which is also how a file manager opens one) or dropped
// on the window. Both open as the Data dialog's choice would, also while
// the Data command itself is still disabled.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

class QMimeData;
class QWidget;

namespace telso::app {

// The file named by the first argument after the program's name, as a full
// name (relative to the current folder; a file: URL is taken as its local
// file); empty when there is none. The window's own toolkit options are
// taken out of the arguments before they get here.
QString RecordFileArgument(const QStringList& arguments);

// The first local file a drop carries; empty when it carries none.
QString DroppedRecordFile(const QMimeData* mime);

// Takes the drops of local files on the watched widgets and hands the file
// on once the drop is over; every other drop (text on the report, say) goes its usual way.
class RecordDropTarget : public QObject {
 public:
  RecordDropTarget(QObject* parent, std::initializer_list<QWidget*> widgets,
                   std::function<void(const QString& file)> open);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void(const QString& file)> open_;
};

}  // namespace telso::app
