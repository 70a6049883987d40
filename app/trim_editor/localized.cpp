/*
 * Looks up the trim editor's texts in fixed in-code tables keyed by language tag, using one
 * process-wide locale. setLocale replaces that locale, and string() turns its tag into a table,
 * then the key into a text. Both lookups fall back to the key itself, so an unknown language or
 * key never yields an empty string. Both statics are function-local, so each is built on first
 * use.
 */
#include "app/trim_editor/localized.h"

#include <QHash>

namespace vandrel::trim_editor {

namespace {

using Table = QHash<QString, QString>;

// The locale starts as "en" until setLocale is called. Every later string() call reads whatever
// was set last, across all editor pages.
services::AppLocale& currentLocale()
{
    // Built once, on the first call of any Localized method that touches the locale.
    static services::AppLocale locale { QStringLiteral("en"), {} };
    return locale;
}

// Eight tables, one per language tag. Each holds the same twelve keys, so a known language always
// has a text for every key listed here.
const QHash<QString, Table>& tables()
{
    // A static const table is built on first use and never changes afterwards, so lookups return
    // texts without copying the tables.
    static const QHash<QString, Table> all {
        { QStringLiteral("en"),
            {
                { QStringLiteral("Editor_Cancel"), QStringLiteral("Cancel") },
                { QStringLiteral("Editor_Confirm"), QStringLiteral("Confirm") },
                { QStringLiteral("Editor_Erase"), QStringLiteral("Erase") },
                { QStringLiteral("Editor_Error"), QStringLiteral("Error") },
                { QStringLiteral("Editor_Not_Enough_Disk_Space"),
                    QStringLiteral("Insufficient storage space, please free up some storage.") },
                { QStringLiteral("Editor_Previous_Process_Canceled"),
                    QStringLiteral("The previous video processing has been cancelled.") },
                { QStringLiteral("Editor_Processed_Frames"), QStringLiteral("Processing video frames:") },
                { QStringLiteral("Editor_Processing"), QStringLiteral("Processing") },
                { QStringLiteral("Editor_Save"), QStringLiteral("Save") },
                { QStringLiteral("Editor_Trim"), QStringLiteral("Trim") },
                { QStringLiteral("Editor_Undo"), QStringLiteral("Undo") },
                { QStringLiteral("Editor_Voice_Over"), QStringLiteral("Voice Over") },
            } },
        { QStringLiteral("zh-CN"),
            {
                { QStringLiteral("Editor_Cancel"), QStringLiteral("取消") },
                { QStringLiteral("Editor_Confirm"), QStringLiteral("确认") },
                { QStringLiteral("Editor_Erase"), QStringLiteral("抹除") },
                { QStringLiteral("Editor_Error"), QStringLiteral("错误") },
                { QStringLiteral("Editor_Not_Enough_Disk_Space"),
                    QStringLiteral("存储空间不足，请释放一些存储空间。") },
                { QStringLiteral("Editor_Previous_Process_Canceled"), QStringLiteral("之前的视频处理已被取消。") },
                { QStringLiteral("Editor_Processed_Frames"), QStringLiteral("视频处理中:") },
                { QStringLiteral("Editor_Processing"), QStringLiteral("处理中") },
                { QStringLiteral("Editor_Save"), QStringLiteral("保存") },
                { QStringLiteral("Editor_Trim"), QStringLiteral("修剪") },
                { QStringLiteral("Editor_Undo"), QStringLiteral("复原") },
                { QStringLiteral("Editor_Voice_Over"), QStringLiteral("配音") },
            } },
        { QStringLiteral("es-MX"),
            {
                { QStringLiteral("Editor_Cancel"), QStringLiteral("Cancelar") },
                { QStringLiteral("Editor_Confirm"), QStringLiteral("Confirmar") },
                { QStringLiteral("Editor_Erase"), QStringLiteral("Borrar") },
                { QStringLiteral("Editor_Error"), QStringLiteral("Error") },
                { QStringLiteral("Editor_Not_Enough_Disk_Space"),
                    QStringLiteral("Espacio de almacenamiento insuficiente, por favor libere algo de espacio.") },
                { QStringLiteral("Editor_Previous_Process_Canceled"),
                    QStringLiteral("El procesamiento del video anterior ha sido cancelado.") },
                { QStringLiteral("Editor_Processed_Frames"), QStringLiteral("Procesar fotogramas:") },
                { QStringLiteral("Editor_Processing"), QStringLiteral("Procesando") },
                { QStringLiteral("Editor_Save"), QStringLiteral("Guardar") },
                { QStringLiteral("Editor_Trim"), QStringLiteral("Recortar") },
                { QStringLiteral("Editor_Undo"), QStringLiteral("Deshacer") },
                { QStringLiteral("Editor_Voice_Over"), QStringLiteral("Voz en off") },
            } },
        { QStringLiteral("fr-CA"),
            {
                { QStringLiteral("Editor_Cancel"), QStringLiteral("Écarter") },
                { QStringLiteral("Editor_Confirm"), QStringLiteral("Confirmer") },
                { QStringLiteral("Editor_Erase"), QStringLiteral("Effacer") },
                { QStringLiteral("Editor_Error"), QStringLiteral("Erreur") },
                { QStringLiteral("Editor_Not_Enough_Disk_Space"),
                    QStringLiteral("Espace de stockage insuffisant, veuillez libérer de l'espace de stockage.") },
                { QStringLiteral("Editor_Previous_Process_Canceled"),
                    QStringLiteral("La précédente opération de traitement vidéo a été annulée.") },
                { QStringLiteral("Editor_Processed_Frames"), QStringLiteral("Traitement des images vidéo:") },
                { QStringLiteral("Editor_Processing"), QStringLiteral("Traitement") },
                { QStringLiteral("Editor_Save"), QStringLiteral("Enregistrer") },
                { QStringLiteral("Editor_Trim"), QStringLiteral("Recadrer") },
                { QStringLiteral("Editor_Undo"), QStringLiteral("Annuler") },
                { QStringLiteral("Editor_Voice_Over"), QStringLiteral("Voix off") },
            } },
        { QStringLiteral("pt-BR"),
            {
                { QStringLiteral("Editor_Cancel"), QStringLiteral("Cancelar") },
                { QStringLiteral("Editor_Confirm"), QStringLiteral("Confirmar") },
                { QStringLiteral("Editor_Erase"), QStringLiteral("Apagar") },
                { QStringLiteral("Editor_Error"), QStringLiteral("Erro") },
                { QStringLiteral("Editor_Not_Enough_Disk_Space"),
                    QStringLiteral("Espaço em disco insuficiente, libere algum espaço em disco.") },
                { QStringLiteral("Editor_Previous_Process_Canceled"),
                    QStringLiteral("O processo de vídeo anterior foi cancelado.") },
                { QStringLiteral("Editor_Processed_Frames"), QStringLiteral("Processando quadros do vídeo:") },
                { QStringLiteral("Editor_Processing"), QStringLiteral("Processando") },
                { QStringLiteral("Editor_Save"), QStringLiteral("Salvar") },
                { QStringLiteral("Editor_Trim"), QStringLiteral("Aparar") },
                { QStringLiteral("Editor_Undo"), QStringLiteral("Desfazer") },
                { QStringLiteral("Editor_Voice_Over"), QStringLiteral("Voz Sobreposta") },
            } },
        { QStringLiteral("ru"),
            {
                { QStringLiteral("Editor_Cancel"), QStringLiteral("Отмена") },
                { QStringLiteral("Editor_Confirm"), QStringLiteral("Подтвердить") },
                { QStringLiteral("Editor_Erase"), QStringLiteral("Стереть") },
                { QStringLiteral("Editor_Error"), QStringLiteral("Ошибка") },
                { QStringLiteral("Editor_Not_Enough_Disk_Space"),
                    QStringLiteral("Недостаточно места для хранения, пожалуйста, освободите некоторое пространство.") },
                { QStringLiteral("Editor_Previous_Process_Canceled"),
                    QStringLiteral("Предыдущая обработка видео была отменена.") },
                { QStringLiteral("Editor_Processed_Frames"), QStringLiteral("Обработка видеокадров:") },
                { QStringLiteral("Editor_Processing"), QStringLiteral("Обработка") },
                { QStringLiteral("Editor_Save"), QStringLiteral("Сохранять") },
                { QStringLiteral("Editor_Trim"), QStringLiteral("Подрезать") },
                { QStringLiteral("Editor_Undo"), QStringLiteral("Отменить") },
                { QStringLiteral("Editor_Voice_Over"), QStringLiteral("Озвучивание") },
            } },
        { QStringLiteral("ja"),
            {
                { QStringLiteral("Editor_Cancel"), QStringLiteral("キャンセル") },
                { QStringLiteral("Editor_Confirm"), QStringLiteral("確認") },
                { QStringLiteral("Editor_Erase"), QStringLiteral("消去") },
                { QStringLiteral("Editor_Error"), QStringLiteral("エラー") },
                { QStringLiteral("Editor_Not_Enough_Disk_Space"),
                    QStringLiteral("ディスクスペースが不足しています。ストレージを解放してください。") },
                { QStringLiteral("Editor_Previous_Process_Canceled"),
                    QStringLiteral("前回のビデオ処理はキャンセルされました。") },
                { QStringLiteral("Editor_Processed_Frames"), QStringLiteral("ビデオフレームを処理中です:") },
                { QStringLiteral("Editor_Processing"), QStringLiteral("処理中") },
                { QStringLiteral("Editor_Save"), QStringLiteral("保存") },
                { QStringLiteral("Editor_Trim"), QStringLiteral("トリミング") },
                { QStringLiteral("Editor_Undo"), QStringLiteral("回復") },
                { QStringLiteral("Editor_Voice_Over"), QStringLiteral("ボイスオーバー") },
            } },
        { QStringLiteral("ko"),
            {
                { QStringLiteral("Editor_Cancel"), QStringLiteral("취소") },
                { QStringLiteral("Editor_Confirm"), QStringLiteral("확인") },
                { QStringLiteral("Editor_Erase"), QStringLiteral("지우기") },
                { QStringLiteral("Editor_Error"), QStringLiteral("오류") },
                { QStringLiteral("Editor_Not_Enough_Disk_Space"),
                    QStringLiteral("저장 공간이 부족합니다. 저장 공간을 확보하십시오.") },
                { QStringLiteral("Editor_Previous_Process_Canceled"),
                    QStringLiteral("이전 비디오 처리가 취소되었습니다.") },
                { QStringLiteral("Editor_Processed_Frames"), QStringLiteral("비디오 프레임 처리 중:") },
                { QStringLiteral("Editor_Processing"), QStringLiteral("처리 중") },
                { QStringLiteral("Editor_Save"), QStringLiteral("저장") },
                { QStringLiteral("Editor_Trim"), QStringLiteral("편집하기") },
                { QStringLiteral("Editor_Undo"), QStringLiteral("실행취소") },
                { QStringLiteral("Editor_Voice_Over"), QStringLiteral("보이스 오버") },
            } },
    };
    // Returned by reference; the tables live until the process ends.
    return all;
}

} // namespace

// No check that the new tag has a table. An unsupported locale is stored as given, and string()
// then hands back keys unchanged.
void Localized::setLocale(const services::AppLocale& locale)
{
    // Replaces the whole value. The new language shows up on the next string() call, so open
    // widgets keep their old texts until they ask again, as retranslate does for the loading
    // dialog.
    currentLocale() = locale;
}

// Returns a copy, so a caller cannot change the process-wide locale through it.
services::AppLocale Localized::locale()
{
    return currentLocale();
}

// Two lookups: the tag from toLanguageTag() picks a table, then the key picks a text inside it.
QString Localized::string(const QString& key)
{
    // The tag must equal a table key exactly, character for character. A tag with an extra or
    // different region from those listed, such as "en" with a region added, finds no table.
    const auto table = tables().constFind(currentLocale().toLanguageTag());
    if (table == tables().cend()) {
        // Unknown language: string("Editor_Save") returns "Editor_Save" itself, so the key shows
        // on screen rather than an empty label.
        return key;
    }
    // Known language but unknown key: value() returns the key as its default. For example,
    // "Editor_Missing" comes back as "Editor_Missing".
    return table->value(key, key);
}

} // namespace vandrel::trim_editor
