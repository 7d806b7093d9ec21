// The characteristics page's details: the picture with its measuring point and the parameters.

#include "ui/pages/tevcharspage.h"

#include "core/app/tevapp.h"
#include "core/lib/paths.h"
#include "core/picture/graphictobitmap.h"
#include "core/picture/kelpicture.h"
#include "core/project/tevproject.h"
#include "platform/error.h"
#include "platform/text/tstringlist.h"
#include "ui/kit/speedbutton.h"
#include "ui/models/datasetmodel.h"
#include "ui/pages/captionpanel.h"
#include "ui/pages/picturebox.h"
#include "ui/pages/picturefit.h"
#include "ui/previewdlg/tevpreviewdlg.h"

#include <QTableWidget>

namespace tev {

namespace {

const QString kUnableToLoad = QStringLiteral("Unable to load image file");

} // namespace

void TTevCharsPage::DatSrcCharsDataChange()
{
    if (Updating())
        return;
    UpdateCharImage();
    ShowCharParams();
    DataSet *ds = FDatSrcChars ? FDatSrcChars->dataSet() : nullptr;
    // The picture and the parameters are refreshed first. Then up is disabled at bof and down at
    // eof, and both are disabled outside the database or without a dataset.
    const bool inDB = InDatabase();
    BtnCharUp->setEnabled(inDB && ds && !ds->bof());
    BtnCharDown->setEnabled(inDB && ds && !ds->eof());
}

void TTevCharsPage::ShowCharParams()
{
    TStringList params;
    params.SetText(CharField(QStringLiteral("PARAMS")));
    // Rows are cleared first. Each line of PARAMS then becomes one row of name and value, so
    // "Tol=0.05" shows Tol in the first column and 0.05 in the second.
    CharParamsEditor->setRowCount(0);
    for (int i = 0; i < params.Count(); ++i) {
        const int row = CharParamsEditor->rowCount();
        CharParamsEditor->insertRow(row);
        CharParamsEditor->setItem(row, 0, new QTableWidgetItem(params.Names(i)));
        CharParamsEditor->setItem(row, 1, new QTableWidgetItem(params.ValueFromIndex(i)));
    }
}

void TTevCharsPage::ClearRecentCharImage()
{
    // An empty name makes the next UpdateCharImage load the picture again, even when the record
    // names the same file.
    FRecentCharImage.clear();
}

void TTevCharsPage::UpdateCharImage()
{
    TTevProject *project = Project();
    const QString image = CharField(QStringLiteral("IMAGE"));
    const QColor editColor = palette().color(QPalette::Base);
    if (image.isEmpty()) {
        PnlCharImage->SetColor(editColor);
        CharImage->Clear();
        FRecentCharImage.clear();
    } else if (image != FRecentCharImage) {
        // The last name is kept so that moving between records with the same picture does not
        // reload it; a failed load is also not retried until the name changes.
        CharImage->Clear();
        FRecentCharImage = image;
        bool loaded = false;
        try {
            TKelPicture picture;
            if (project && picture.LoadKELBFromFile(AddBackSlash(project->ProjectDir()) + image)) {
                GraphicToBitmap(picture);
                CharImage->SetPicture(picture.Image());
                loaded = true;
            }
        } catch (const Error &) {
            // Shown on the panel below.
        }
        // The failure is told in the picture's place, where it cannot run into the details
        // below, on the colour of an empty picture area.
        if (loaded) {
            PnlCharImage->SetCaption(QString());
            PnlCharImage->SetColor(InDatabase() ? QColor(Qt::white) : editColor);
        } else {
            PnlCharImage->SetCaption(kUnableToLoad);
            PnlCharImage->SetColor(editColor);
        }
    }
    // The preview gets a copy of the shown bitmap, or null when no picture is loaded.
    if (FPreviewDlg) {
        TPicture shown;
        if (CharImage->HasPicture())
            shown.SetBitmap(CharImage->Picture());
        FPreviewDlg->UpdatePicture(CharImage->HasPicture() ? &shown : nullptr);
    }
    // The marker is placed on every call, since the picture control may have a new size with the
    // same picture.
    UpdateCharBullet();
}

void TTevCharsPage::UpdateCharBullet()
{
    const QString imageX = CharField(QStringLiteral("IMAGEX"));
    if (!CharImage->HasPicture() || imageX.isEmpty()) {
        Bullet->hide();
        return;
    }
    // IMAGEX and IMAGEY go through toInt(), so a text that is not a number gives 0. When
    // BulletRect gives no rectangle, the marker is hidden.
    const std::optional<QRect> rect =
        BulletRect(CharImage->Picture().size(), CharImage->geometry(), imageX.toInt(),
                   CharField(QStringLiteral("IMAGEY")).toInt());
    if (!rect) {
        Bullet->hide();
        return;
    }
    Bullet->setGeometry(*rect);
    Bullet->raise();
    Bullet->show();
}

void TTevCharsPage::CharImageClick()
{
    if (FPreviewDlg && !FPreviewDlg->isVisible())
        FPreviewDlg->Execute();
}

void TTevCharsPage::PnlCharDetailsResize()
{
    if (Updating())
        return;
    // The picture area is kept square to the details panel's width, at least 10 pixels: a width of
    // 300 gives a height of 300, and a width of 0 gives 10.
    PnlCharImage->setFixedHeight(std::max(PnlCharDetails->width(), 10));
    // The marker follows again when the picture control has taken its new size.
    UpdateCharImage();
}

} // namespace tev
