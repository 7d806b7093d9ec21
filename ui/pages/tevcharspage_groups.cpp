// The characteristics page's filters, groups and moves.

#include "ui/pages/tevcharspage.h"

#include "core/app/tevapp.h"
#include "core/project/tevproject.h"
#include "ui/controls/dbgrid/vyxdbgrid.h"
#include "ui/dialogs/kelmsgdlg.h"
#include "ui/dialogs/vyxinputdlg.h"
#include "ui/kit/speedbutton.h"
#include "ui/pages/dependfiles.h"
#include "ui/pages/pictureformats.h"
#include "ui/pickers/pickers.h"

#include <QListWidget>
#include <QRegularExpression>
#include <QSignalBlocker>

namespace tev {

namespace {

// A group name has the size of its field.
constexpr int kMaxGroupName = 100;

// The lines of a text as a list box takes them: a last line break ends the last line.
QStringList Lines(QString Text)
{
    // Example: "A\r\nB\r\n" loses its last break and splits into "A" and "B"; an empty text gives
    // no lines rather than one empty line.
    if (Text.isEmpty())
        return {};
    if (Text.endsWith(QLatin1Char('\n')))
        Text.chop(Text.endsWith(QLatin1String("\r\n")) ? 2 : 1);
    return Text.split(QRegularExpression(QStringLiteral("\r\n|\n")));
}

// Makes a filter literal by doubling inner quotes: it's becomes 'it''s'. The parameter is a copy,
// so replace() leaves the caller's string as it was.
QString Quoted(QString Value)
{
    return QLatin1Char('\'') + Value.replace(QLatin1Char('\''), QLatin1String("''")) +
           QLatin1Char('\'');
}

} // namespace

void TTevCharsPage::FillFilterLists()
{
    TTevProject *project = Project();
    {
        // The blockers keep clear(), addItems() and setCurrentRow() from firing the boxes'
        // selection signals; they end with this block, before the filter is applied once below.
        const QSignalBlocker refBlocker(RefFileFilterBox);
        const QSignalBlocker groupBlocker(GroupFilterBox);
        RefFileFilterBox->clear();
        GroupFilterBox->clear();
        if (project) {
            // Only projects of that generator get the reference-file list; for others the box
            // stays empty, its current row is -1, and no REF_FILENAME condition is added.
            if (project->Generator() == QLatin1String("Tevora")) {
                // Row 0 of each box is a heading that means no filter, so the filter and the
                // buttons treat only rows above 0 as a selection.
                RefFileFilterBox->addItem(QStringLiteral("> Master files"));
                RefFileFilterBox->addItems(
                    Lines(project->GetDistinctCharFieldValues(QStringLiteral("REF_FILENAME"))));
                RefFileFilterBox->setCurrentRow(0);
            }
            GroupFilterBox->addItem(QStringLiteral("> Groups"));
            GroupFilterBox->addItems(
                Lines(project->GetDistinctCharFieldValues(QStringLiteral("GROUPNAME"))));
            GroupFilterBox->setCurrentRow(0);
        }
    }
    ApplyCharFilter();
}

void TTevCharsPage::ApplyCharFilter()
{
    TTevProject *project = Project();
    if (!project)
        return;
    QString filter;
    const auto add = [&filter](const QString &Condition) {
        if (!filter.isEmpty())
            filter += QLatin1String(" and ");
        filter += Condition;
    };
    // With a selection in both boxes the filter reads (GROUPNAME = 'G') and (REF_FILENAME = 'F');
    // with neither it is empty.
    if (GroupFilterBox->currentRow() > 0)
        add(QLatin1String("(GROUPNAME = ") + Quoted(GroupFilterBox->currentItem()->text()) +
            QLatin1Char(')'));
    if (RefFileFilterBox->currentRow() > 0)
        add(QLatin1String("(REF_FILENAME = ") + Quoted(RefFileFilterBox->currentItem()->text()) +
            QLatin1Char(')'));
    project->SetCharFilter(filter);
}

void TTevCharsPage::FilterBoxClick()
{
    ApplyCharFilter();
    UpdateGroupButtons();
}

void TTevCharsPage::GroupFilterBoxKeyUp(int Key)
{
    if (Key == Qt::Key_Up || Key == Qt::Key_Down)
        UpdateGroupButtons();
}

void TTevCharsPage::UpdateGroupButtons()
{
    if (Updating())
        return;
    const bool inDB = InDatabase();
    // Row 1 is the first group, so it cannot move up, and the last row cannot move down. With a
    // heading and three groups (n = 4), row 1 enables only down and row 3 only up.
    const int i = GroupFilterBox->currentRow();
    const int n = GroupFilterBox->count();
    BtnGroupImage->setEnabled(inDB && i > 0);
    BtnGroupUp->setEnabled(inDB && i > 1);
    BtnGroupDown->setEnabled(inDB && i > 0 && i < n - 1);
    BtnRenameGroup->setEnabled(inDB && i > 0);
}

void TTevCharsPage::SelectGroup(const QString &Name)
{
    const QList<QListWidgetItem *> found = GroupFilterBox->findItems(Name, Qt::MatchExactly);
    for (QListWidgetItem *item : found) {
        // The heading row is skipped in case a group has its text. The blocker keeps the new
        // selection from firing the box's signals, because the callers apply the filter
        // themselves.
        if (GroupFilterBox->row(item) > 0) {
            const QSignalBlocker blocker(GroupFilterBox);
            GroupFilterBox->setCurrentItem(item);
            return;
        }
    }
}

void TTevCharsPage::MoveGroup(bool Up)
{
    TTevProject *project = Project();
    if (!project || GroupFilterBox->currentRow() < 0)
        return;
    // The name is read before the write because FillFilterLists rebuilds the list; the group is
    // found again by name at its new place.
    const QString group = GroupFilterBox->currentItem()->text();
    // When the write cannot begin, nothing is changed and EndDatabaseWrite is not called.
    if (!BeginDatabaseWrite())
        return;
    project->MoveGroup(Up);
    EndDatabaseWrite();
    FillFilterLists();
    SelectGroup(group);
    FilterBoxClick();
}

void TTevCharsPage::BtnGroupUpClick()
{
    MoveGroup(true);
}

void TTevCharsPage::BtnGroupDownClick()
{
    MoveGroup(false);
}

void TTevCharsPage::BtnRenameGroupClick()
{
    TTevProject *project = Project();
    if (!project || GroupFilterBox->currentRow() <= 0)
        return;
    const QString oldName = GroupFilterBox->currentItem()->text();
    QString newName = oldName;
    if (!VyxInputQuery(QStringLiteral("Rename Group"), QStringLiteral("Group Name"), newName,
                       kMaxGroupName))
        return;
    // A group without a name would merge into the characteristics that have none and could not
    // be selected or renamed again.
    if (newName.trimmed().isEmpty()) {
        KelShowMessage(QStringLiteral("A group needs a name."));
        return;
    }
    if (!BeginDatabaseWrite())
        return;
    project->RenameGroup(oldName, newName);
    // Any other error from Save, and an encoding error the user did not decline, propagates.
    try {
        project->Save();
    } catch (const UnencodableTextError &error) {
        // The user chose not to write a name the file cannot hold: the rename stays on screen.
        if (!error.declined())
            throw;
    }
    EndDatabaseWrite();
    // The list is rebuilt from the data, so the renamed group is selected by its new name and the
    // filter follows it.
    FillFilterLists();
    SelectGroup(newName);
    FilterBoxClick();
}

void TTevCharsPage::BtnGroupImageClick()
{
    SelectGroupImage();
}

void TTevCharsPage::SelectGroupImage()
{
    TTevProject *project = Project();
    if (!project)
        return;
    // The dialog opens on the current picture when the record names one, and otherwise on the
    // project directory.
    const QString proposed = project->Directory() + CharField(QStringLiteral("IMAGE"));
    const QString chosen =
        PickOpenFile(this, PictureDialogTitle(),
                     CharField(QStringLiteral("IMAGE")).isEmpty() ? project->Directory() : proposed,
                     PictureDialogFilter());
    if (chosen.isEmpty())
        return;
    // The 8.3 test looks at the picked file where it is, before anything is copied.
    if (!project->ValidDependsFileName(chosen)) {
        KelShowMessage(InvalidFileNameMessage());
        return;
    }
    // Only once the file lies in the project folder is its bare name joined to ProjectDir and
    // stored for the group.
    const TProjectFile file =
        TakeIntoProjectFolder(chosen, project->ProjectDir(), project->RootDir());
    if (!file.Ok) {
        KelShowMessage(file.Message);
        return;
    }
    if (!BeginDatabaseWrite())
        return;
    const quint32 result = project->ChangeGroupImage(CharField(QStringLiteral("GROUPNAME")),
                                                     project->ProjectDir() + file.BareName);
    EndDatabaseWrite();
    // A result of 2 from ChangeGroupImage is shown as the invalid file name message; other results
    // show nothing.
    if (result == 2)
        KelShowMessage(InvalidFileNameMessage());
}

void TTevCharsPage::BtnCharUpClick()
{
    TTevProject *project = Project();
    if (!project || !BeginDatabaseWrite())
        return;
    project->MoveCharacteristic(true);
    EndDatabaseWrite();
    // The grid is repainted so that the moved record shows at once.
    FGridChars->viewport()->update();
}

void TTevCharsPage::BtnCharDownClick()
{
    TTevProject *project = Project();
    if (!project || !BeginDatabaseWrite())
        return;
    project->MoveCharacteristic(false);
    EndDatabaseWrite();
    FGridChars->viewport()->update();
}

void TTevCharsPage::BtnDisableCharClick()
{
    // The button is hidden and disabling characteristics is done in the ACTIVE column.
}

} // namespace tev
