#pragma once

#include "base/Error.h"
#include "base/Value.h"
#include "model/IRDocument.h"
#include "ui/editorQuestions.h"
#include "ui/editorSettings.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

class BuildEngine;
class IRFiller;
class IRIconDescription;
class IRImageContainer;
class IRTargetDescription;
class IRTargetLayer;
class IRTargetStyle;
class IRUserImageLayer;
class QMimeData;

// Everything a document window does that needs no widget: it owns the document (model, undo
// history and saved state, package), keeps the current layer, makes the model's undoable
// changes the editor asks for, decides what happens to unsaved work when the window closes,
// and starts builds, bitmap exports and applied icons. It asks the user only through
// `questions` and tells the views what changed through its signals, so tests drive it
// without a window.
class DocumentController : public QObject {
  Q_OBJECT
public:
  DocumentController(editorSettings settings, editorQuestions& questions,
                     QObject* parent = nullptr);
  ~DocumentController() override;

  IRDocument& document() { return *mDocument; }
  const IRDocument& document() const { return *mDocument; }
  const editorSettings& settings() const { return mSettings; }
  editorQuestions& questions() { return mQuestions; }

  // --- Filling, saving, closing (DocumentControllerFile.cpp)
  // A new document from the templates.
  void newFile();
  // Loads a package; on failure says why once and keeps the document it had.
  bool openFile(const std::filesystem::path& package);
  // Saves to the file, or asks for one when there is none. False when nothing was written
  // (a Cancel in the save panel included); a failure is told.
  bool save(const std::optional<std::filesystem::path>& file);
  // Saves to the document's own file, asking for one for an untitled document.
  bool saveToOwnFile();
  // Reloads the document from its file, dropping the changes and the undo history.
  bool revert();
  // Asks whether to revert, then reverts.
  void askAndRevert();
  // The closing rules: true when the window may close (the changes were saved, or the user
  // chose to drop them).
  bool mayClose();
  // Writes an untitled document with changes into its auto-save package (every 30 seconds and
  // when the application loses the focus). True when it wrote one.
  bool autoSaveIfUntitled();

  bool isChanged() const { return mDocument->isChanged(); }
  bool hasFile() const;
  // The document's name with the document extension hidden; "Untitled" without a file.
  QString documentName() const;
  // A change kept outside the undo history (the background, export options, the shared
  // label text, a style's reset): the document is changed until it is saved.
  void markChanged();

  // --- Undo
  void undo();
  void redo();
  QString undoCaption() const;
  QString redoCaption() const;

  // --- Selection
  void selectIcon(const std::shared_ptr<IRIconDescription>& icon);
  void selectTarget(const std::shared_ptr<IRTargetDescription>& target);
  void selectStyle(const std::shared_ptr<IRTargetStyle>& style);
  // Forgets the user's version of the style; when it is the selected one it is applied afresh
  // (undoable).
  void resetStyle(const std::shared_ptr<IRTargetStyle>& style);
  std::shared_ptr<IRIconDescription> currentIcon() const;
  std::shared_ptr<IRTargetDescription> currentTarget() const;
  // The layer the palette and the canvas edit: the one chosen last when it is still in the
  // current target, else the topmost layer; none for a target without layers.
  std::shared_ptr<IRTargetLayer> currentLayer() const;
  void setCurrentLayer(const std::shared_ptr<IRTargetLayer>& layer);

  // --- Icons and targets
  // Removes an icon or a target after asking, refusing the last one of its list; an undo
  // step. False when nothing was removed.
  bool removeIcon(const std::shared_ptr<IRIconDescription>& icon);
  bool removeTarget(const std::shared_ptr<IRTargetDescription>& target);
  void renameRecord(const std::shared_ptr<dictionaryWrapper>& record, const QString& name);
  void setIncludedInBuild(const std::shared_ptr<IRTargetDescription>& target, bool included);

  // --- Layers (each an undo step)
  void addLayer(IRDocument::addLayerChoice choice,
                const std::shared_ptr<IRImageContainer>& image = nullptr);
  void deleteLayer(const std::shared_ptr<IRTargetLayer>& layer);
  // Stack indexes, 0 = bottom.
  void moveLayer(std::int64_t from, std::int64_t to);
  void setLayerValue(const std::shared_ptr<IRTargetLayer>& layer, const char* key,
                     const Value& value);
  void toggleClipToPrevious(const std::shared_ptr<IRTargetLayer>& layer);
  // A drag or an arrow key on the canvas changed the layer's placement; `before` holds its
  // dimensions from before the gesture. One undo step.
  void recordPlacement(const std::shared_ptr<IRTargetLayer>& layer, const DictionaryPtr& before);
  // The user image layer that a drop on the canvas fills: the current layer when it takes a
  // picture, else the frontmost visible one that does.
  std::shared_ptr<IRUserImageLayer> dropLayer() const;

  // --- Images (DocumentControllerImages.cpp)
  // Puts an image file into a user image layer (no file: takes its picture out); says why
  // when the file cannot be used, and changes nothing then. True on success.
  bool setImageForLayerFromFile(const std::optional<std::filesystem::path>& file,
                                const std::shared_ptr<IRTargetLayer>& layer);
  // Reloads the layer's image from the file it was chosen from, telling when that file moved,
  // was replaced or is gone.
  void reloadImageFile(const std::shared_ptr<IRTargetLayer>& layer);
  // Drops on the canvas or a layer row: the first local file goes into the layer.
  void dropFiles(const QMimeData* data, const std::shared_ptr<IRUserImageLayer>& layer);
  // The edit menu's clipboard commands.
  QMimeData* copyCurrentTarget() const;
  bool pasteStyle(const QMimeData* data);
  bool pastePicture(const QMimeData* data);
  // The fill table's editor saved: one undo step.
  void replaceStyleSheet(const std::vector<std::shared_ptr<IRFiller>>& fills);

  // --- Look
  QString backgroundName() const;
  void setBackgroundName(const QString& name);
  double editorSize() const;
  void setEditorSize(double points);

  // --- Building, applying, exporting (DocumentControllerBuild.cpp)
  void buildAllSelected();
  void buildCurrentOnly();
  // Asks for the destination (a file when the one target writes one file, else a folder)
  // and starts the build; one build at a time.
  void startBuild(const std::vector<std::shared_ptr<IRTargetDescription>>& targets);
  std::shared_ptr<BuildEngine> buildEngine() const { return mEngine; }
  // Puts the target's icon on a file, folder or disk; a refusal is told.
  bool applyIconToFile(const std::filesystem::path& item,
                       const std::shared_ptr<IRTargetDescription>& target);
  // "Apply selected icon to a folder...": the current target's icon on a chosen folder, then
  // shown in the file manager.
  void applyToFolder();
  // "Export as Bitmap...": asks for the file, then writes it after the panel has gone.
  void exportAsBitmap();

signals:
  // The whole document is another one, or records came and went (open, revert, undo and
  // redo, removal): every view shows the model afresh.
  void documentShown();
  void currentIconChanged();
  void currentTargetChanged();
  // The current target's layers changed in number, order, names or visibility, or the
  // current layer is another one.
  void layersChanged();
  // The current target's style (its layers and look) was switched, reset or pasted.
  void styleChanged();
  // The fill table was replaced.
  void fillTableChanged();
  // Something the canvas and the previews show changed; the palette reloads the current
  // layer from the model.
  void contentChanged();
  void backgroundChanged();
  void editorSizeChanged();
  // The changed state or the name of the document changed (the title follows).
  void titleChanged();
  // The state the menus show (undo, selection, file, changes) changed.
  void menusNeedUpdate();
  void buildStarted(const std::shared_ptr<BuildEngine>& engine);
  void bitmapExported(bool saved);

private:
  void wireDocument();
  void undoChanged(int reason);
  void tellFailure(const QString& message, const Error& error, const QString& advice = {});
  void reveal(const std::vector<std::filesystem::path>& items);
  bool removeRecord(const std::shared_ptr<dictionaryWrapper>& record, bool isIcon);
  void afterImageChange();

  std::unique_ptr<IRDocument> mDocument;
  editorSettings mSettings;
  editorQuestions& mQuestions;
  std::shared_ptr<BuildEngine> mEngine;
  std::weak_ptr<IRTargetLayer> mCurrentLayer;
  std::string mCurrentLayerID;
  QTimer mAutoSaveTimer;
  bool mAutoSavedSinceChange = true;
};
