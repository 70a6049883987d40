/*
 * Looks up the recorder's interface texts by key in eight built-in tables, one per supported
 * language tag. Each table is a function-local static hash, built the first time its locale is
 * asked for; kTables pairs each tag with its table function and fixes the search order. string()
 * reads the current tag on every call. It falls back to the key itself when the tag or the key is
 * unknown. setLocale() only forwards to RecorderLocale, and this file caches no tag, so a change
 * shows on the next lookup.
 */
#include "app/recorder/localized.h"

#include "app/recorder/recorder_locale.h"

#include <QHash>

#include <array>

namespace vandrel::recorder {

namespace {

using Table = QHash<QString, QString>;

// clang-format off
const Table& tableen()
{
    // Built once, on the first call, and kept for the program's life; C++ makes that first
    // initialization safe against concurrent first calls. This table holds 21 keys and each table
    // below carries the same keys, so a key absent here is absent for every locale. Split texts
    // carry their own spaces: joined end to end, the three cancel_confirm parts read "You're going
    // to lose your video!".
    static const Table table {
        { QStringLiteral("recorder__40_minutes_limit"), QStringLiteral("40 minutes limit.") },
        { QStringLiteral("recorder__back"), QStringLiteral("Back") },
        { QStringLiteral("recorder__be_ready"), QStringLiteral("Be ready!") },
        { QStringLiteral("recorder__cancel"), QStringLiteral("Cancel") },
        { QStringLiteral("recorder__cancel_confirm_msg_part_1"), QStringLiteral("You're going to ") },
        { QStringLiteral("recorder__cancel_confirm_msg_part_2"), QStringLiteral("lose ") },
        { QStringLiteral("recorder__cancel_confirm_msg_part_3"), QStringLiteral("your video!") },
        { QStringLiteral("recorder__cancel_confirm_title"), QStringLiteral("Are you sure you want to cancel?") },
        { QStringLiteral("recorder__no"), QStringLiteral("No") },
        { QStringLiteral("recorder__no_enough_battery_desc"), QStringLiteral("Click \"OK\" to save the recorded video or \"Cancel\" to discard it.") },
        { QStringLiteral("recorder__no_enough_battery_title"), QStringLiteral("Low battery") },
        { QStringLiteral("recorder__no_free_space_desc"), QStringLiteral("Click \"OK\" to save the recorded video or \"Cancel\" to discard it.") },
        { QStringLiteral("recorder__no_free_space_title"), QStringLiteral("Insufficient storage") },
        { QStringLiteral("recorder__ok"), QStringLiteral("Ok") },
        { QStringLiteral("recorder__rotate_device_part_1"), QStringLiteral("Please rotate ") },
        { QStringLiteral("recorder__rotate_device_part_2"), QStringLiteral("your device.") },
        { QStringLiteral("recorder__saving_video"), QStringLiteral("Saving video...") },
        { QStringLiteral("recorder__time_left_msg"), QStringLiteral("%d minutes left") },
        { QStringLiteral("recorder__yes_im_sure"), QStringLiteral("Yes, I'm sure!") },
        { QStringLiteral("recorder__please_wait"), QStringLiteral("Please Wait") },
        { QStringLiteral("recorder__unsaved_parts_kept_in"), QStringLiteral("Recorded parts that could not be saved are kept in ") },
    };
    return table;
}

// Texts for the zh-CN tag. Its cancel_confirm parts have no spaces between them, unlike the
// English ones, so spacing lives in the texts of each table and not in whatever joins them.
const Table& tablezhCN()
{
    // time_left_msg keeps a printf-style %d slot in every table, in different positions: here it
    // comes before the unit, while in Russian it follows the first word. string() returns the text
    // with the slot unfilled.
    static const Table table {
        { QStringLiteral("recorder__40_minutes_limit"), QStringLiteral("最多 40 分钟。") },
        { QStringLiteral("recorder__back"), QStringLiteral("返回") },
        { QStringLiteral("recorder__be_ready"), QStringLiteral("准备！") },
        { QStringLiteral("recorder__cancel"), QStringLiteral("取消") },
        { QStringLiteral("recorder__cancel_confirm_msg_part_1"), QStringLiteral("你的视频将") },
        { QStringLiteral("recorder__cancel_confirm_msg_part_2"), QStringLiteral("不被保存") },
        { QStringLiteral("recorder__cancel_confirm_msg_part_3"), QStringLiteral("！") },
        { QStringLiteral("recorder__cancel_confirm_title"), QStringLiteral("确定要取消吗?") },
        { QStringLiteral("recorder__no"), QStringLiteral("不") },
        { QStringLiteral("recorder__no_enough_battery_desc"), QStringLiteral("点击“确定”以保存录制的视频，点击“取消”以丢弃视频。") },
        { QStringLiteral("recorder__no_enough_battery_title"), QStringLiteral("电量不足") },
        { QStringLiteral("recorder__no_free_space_desc"), QStringLiteral("点击\"确定\"以保存录制的视频，点击\"取消\"以丢弃视频。") },
        { QStringLiteral("recorder__no_free_space_title"), QStringLiteral("存储空间不足") },
        { QStringLiteral("recorder__ok"), QStringLiteral("确认") },
        { QStringLiteral("recorder__rotate_device_part_1"), QStringLiteral("旋转") },
        { QStringLiteral("recorder__rotate_device_part_2"), QStringLiteral("你的手机。") },
        { QStringLiteral("recorder__saving_video"), QStringLiteral("正在保存视频...") },
        { QStringLiteral("recorder__time_left_msg"), QStringLiteral("剩余%d分钟") },
        { QStringLiteral("recorder__yes_im_sure"), QStringLiteral("确定!") },
        { QStringLiteral("recorder__please_wait"), QStringLiteral("请稍候") },
        { QStringLiteral("recorder__unsaved_parts_kept_in"), QStringLiteral("未能保存的录制片段保留在：") },
    };
    return table;
}

// Texts for es-MX. Here the rotate_device split falls before a comma: part 1 has no trailing space
// and part 2 starts with ", gira…", so the two parts still read as one sentence when joined.
const Table& tableesMX()
{
    static const Table table {
        { QStringLiteral("recorder__40_minutes_limit"), QStringLiteral("Hasta 40 minutos.") },
        { QStringLiteral("recorder__back"), QStringLiteral("Atrás") },
        { QStringLiteral("recorder__be_ready"), QStringLiteral("¡Prepárate!") },
        { QStringLiteral("recorder__cancel"), QStringLiteral("Cancelar") },
        { QStringLiteral("recorder__cancel_confirm_msg_part_1"), QStringLiteral("Vas a ") },
        { QStringLiteral("recorder__cancel_confirm_msg_part_2"), QStringLiteral("perder ") },
        { QStringLiteral("recorder__cancel_confirm_msg_part_3"), QStringLiteral("tu vídeo!") },
        { QStringLiteral("recorder__cancel_confirm_title"), QStringLiteral("¿Está seguro de que quiere cancelar?") },
        { QStringLiteral("recorder__no"), QStringLiteral("No") },
        { QStringLiteral("recorder__no_enough_battery_desc"), QStringLiteral("Haga clic en \"Aceptar\" para guardar el video grabado o en \"Cancelar\" para descartarlo.") },
        { QStringLiteral("recorder__no_enough_battery_title"), QStringLiteral("Batería baja") },
        { QStringLiteral("recorder__no_free_space_desc"), QStringLiteral("Haga clic en \"Aceptar\" para guardar el video grabado o en \"Cancelar\" para descartarlo.") },
        { QStringLiteral("recorder__no_free_space_title"), QStringLiteral("Espacio de almacenamiento insuficiente") },
        { QStringLiteral("recorder__ok"), QStringLiteral("Confirmar") },
        { QStringLiteral("recorder__rotate_device_part_1"), QStringLiteral("Por favor") },
        { QStringLiteral("recorder__rotate_device_part_2"), QStringLiteral(", gira tu dispositivo.") },
        { QStringLiteral("recorder__saving_video"), QStringLiteral("Guardando video...") },
        { QStringLiteral("recorder__time_left_msg"), QStringLiteral("%d minutos restantes") },
        { QStringLiteral("recorder__yes_im_sure"), QStringLiteral("Si!") },
        { QStringLiteral("recorder__please_wait"), QStringLiteral("Por favor, espera") },
        { QStringLiteral("recorder__unsaved_parts_kept_in"), QStringLiteral("Las partes grabadas que no se pudieron guardar están en ") },
    };
    return table;
}

// Texts for fr-CA. Tags must match exactly, so a plain "fr" or "fr-FR" locale finds no table here
// and gets the keys back as text.
const Table& tablefrCA()
{
    static const Table table {
        { QStringLiteral("recorder__40_minutes_limit"), QStringLiteral("Limite de 40 minutes.") },
        { QStringLiteral("recorder__back"), QStringLiteral("Retour") },
        { QStringLiteral("recorder__be_ready"), QStringLiteral("Soyez prêt!") },
        { QStringLiteral("recorder__cancel"), QStringLiteral("Écarter") },
        { QStringLiteral("recorder__cancel_confirm_msg_part_1"), QStringLiteral("Vous allez ") },
        { QStringLiteral("recorder__cancel_confirm_msg_part_2"), QStringLiteral("perdre ") },
        { QStringLiteral("recorder__cancel_confirm_msg_part_3"), QStringLiteral("votre vidéo!") },
        { QStringLiteral("recorder__cancel_confirm_title"), QStringLiteral("Êtes-vous sûr de vouloir annuler?") },
        { QStringLiteral("recorder__no"), QStringLiteral("Non") },
        { QStringLiteral("recorder__no_enough_battery_desc"), QStringLiteral("Cliquez sur \"OK\" pour sauvegarder la vidéo enregistrée ou sur \"Écarter\" pour la supprimer.") },
        { QStringLiteral("recorder__no_enough_battery_title"), QStringLiteral("Batterie faible") },
        { QStringLiteral("recorder__no_free_space_desc"), QStringLiteral("Cliquez sur \"OK\" pour enregistrer la vidéo enregistrée ou sur \"Annuler\" pour la supprimer.") },
        { QStringLiteral("recorder__no_free_space_title"), QStringLiteral("Espace de stockage insuffisant") },
        { QStringLiteral("recorder__ok"), QStringLiteral("Ok") },
        { QStringLiteral("recorder__rotate_device_part_1"), QStringLiteral("Veuillez faire pivoter ") },
        { QStringLiteral("recorder__rotate_device_part_2"), QStringLiteral("votre appareil.") },
        { QStringLiteral("recorder__saving_video"), QStringLiteral("Enregistrement de la vidéo...") },
        { QStringLiteral("recorder__time_left_msg"), QStringLiteral("Il reste %d minutes") },
        { QStringLiteral("recorder__yes_im_sure"), QStringLiteral("Oui, je suis sûr!") },
        { QStringLiteral("recorder__please_wait"), QStringLiteral("Veuillez patienter") },
        { QStringLiteral("recorder__unsaved_parts_kept_in"), QStringLiteral("Les parties enregistrées qui n’ont pas pu être sauvegardées sont conservées dans ") },
    };
    return table;
}

// Texts for pt-BR, split like es-MX: rotate_device part 2 begins with the comma.
const Table& tableptBR()
{
    static const Table table {
        { QStringLiteral("recorder__40_minutes_limit"), QStringLiteral("Você tem 40 minutos de limite.") },
        { QStringLiteral("recorder__back"), QStringLiteral("Voltar") },
        { QStringLiteral("recorder__be_ready"), QStringLiteral("Esteja pronto!") },
        { QStringLiteral("recorder__cancel"), QStringLiteral("Cancelar") },
        { QStringLiteral("recorder__cancel_confirm_msg_part_1"), QStringLiteral("Você vai ") },
        { QStringLiteral("recorder__cancel_confirm_msg_part_2"), QStringLiteral("perder ") },
        { QStringLiteral("recorder__cancel_confirm_msg_part_3"), QStringLiteral("seu vídeo!") },
        { QStringLiteral("recorder__cancel_confirm_title"), QStringLiteral("Você tem certeza que deseja cancelar?") },
        { QStringLiteral("recorder__no"), QStringLiteral("Não") },
        { QStringLiteral("recorder__no_enough_battery_desc"), QStringLiteral("Clique em \"OK\" para salvar o vídeo gravado ou em \"Cancelar\" para descartá-lo.") },
        { QStringLiteral("recorder__no_enough_battery_title"), QStringLiteral("Bateria baixa") },
        { QStringLiteral("recorder__no_free_space_desc"), QStringLiteral("Clique em \"OK\" para salvar o vídeo gravado ou em \"Cancelar\" para descartá-lo.") },
        { QStringLiteral("recorder__no_free_space_title"), QStringLiteral("Armazenamento insuficiente") },
        { QStringLiteral("recorder__ok"), QStringLiteral("Confirmar") },
        { QStringLiteral("recorder__rotate_device_part_1"), QStringLiteral("Por favor") },
        { QStringLiteral("recorder__rotate_device_part_2"), QStringLiteral(", gire o seu dispositivo.") },
        { QStringLiteral("recorder__saving_video"), QStringLiteral("Salvando vídeo...") },
        { QStringLiteral("recorder__time_left_msg"), QStringLiteral("%d minutos restantes") },
        { QStringLiteral("recorder__yes_im_sure"), QStringLiteral("Sim!") },
        { QStringLiteral("recorder__please_wait"), QStringLiteral("Aguarde, por favor") },
        { QStringLiteral("recorder__unsaved_parts_kept_in"), QStringLiteral("As partes gravadas que não puderam ser salvas estão em ") },
    };
    return table;
}

// Texts for the bare "ru" tag, which is chosen only when the locale's tag is exactly "ru"; a tag
// of "ru-RU" would not match.
const Table& tableru()
{
    static const Table table {
        { QStringLiteral("recorder__40_minutes_limit"), QStringLiteral("Ограничение 40 минут.") },
        { QStringLiteral("recorder__back"), QStringLiteral("Назад") },
        { QStringLiteral("recorder__be_ready"), QStringLiteral("Будьте готовы!") },
        { QStringLiteral("recorder__cancel"), QStringLiteral("Отмена") },
        { QStringLiteral("recorder__cancel_confirm_msg_part_1"), QStringLiteral("Ты собираешься ") },
        { QStringLiteral("recorder__cancel_confirm_msg_part_2"), QStringLiteral("потерять ") },
        { QStringLiteral("recorder__cancel_confirm_msg_part_3"), QStringLiteral("ваше видео!") },
        { QStringLiteral("recorder__cancel_confirm_title"), QStringLiteral("Вы действительно хотите отменить?") },
        { QStringLiteral("recorder__no"), QStringLiteral("Нет") },
        { QStringLiteral("recorder__no_enough_battery_desc"), QStringLiteral("Нажмите \"ОК\", чтобы сохранить записанное видео или \"Отмена\", чтобы отказаться от него.") },
        { QStringLiteral("recorder__no_enough_battery_title"), QStringLiteral("Низкий заряд батареи") },
        { QStringLiteral("recorder__no_free_space_desc"), QStringLiteral("Нажмите \"ОК\", чтобы сохранить записанное видео или \"Отмена\", чтобы отказаться от него.") },
        { QStringLiteral("recorder__no_free_space_title"), QStringLiteral("Недостаточно места для хранения") },
        { QStringLiteral("recorder__ok"), QStringLiteral("Подтвердить") },
        { QStringLiteral("recorder__rotate_device_part_1"), QStringLiteral("Пожалуйста") },
        { QStringLiteral("recorder__rotate_device_part_2"), QStringLiteral(", поверните ваше устройство.") },
        { QStringLiteral("recorder__saving_video"), QStringLiteral("Сохранение видео...") },
        { QStringLiteral("recorder__time_left_msg"), QStringLiteral("Осталось %d минут") },
        { QStringLiteral("recorder__yes_im_sure"), QStringLiteral("Да!") },
        { QStringLiteral("recorder__please_wait"), QStringLiteral("Пожалуйста, подождите") },
        { QStringLiteral("recorder__unsaved_parts_kept_in"), QStringLiteral("Записанные части, которые не удалось сохранить, находятся в ") },
    };
    return table;
}

// Texts for "ja". As in zh-CN and ko, unsaved_parts_kept_in ends in a colon where the Latin-script
// tables end in a space. Here and in zh-CN the colon is full-width; ko adds a space after it.
// Whatever follows is appended directly.
const Table& tableja()
{
    static const Table table {
        { QStringLiteral("recorder__40_minutes_limit"), QStringLiteral("最大 40 分。") },
        { QStringLiteral("recorder__back"), QStringLiteral("戻る") },
        { QStringLiteral("recorder__be_ready"), QStringLiteral("準備！") },
        { QStringLiteral("recorder__cancel"), QStringLiteral("キャンセル") },
        { QStringLiteral("recorder__cancel_confirm_msg_part_1"), QStringLiteral("君は") },
        { QStringLiteral("recorder__cancel_confirm_msg_part_2"), QStringLiteral("失う") },
        { QStringLiteral("recorder__cancel_confirm_msg_part_3"), QStringLiteral("ビデオを！") },
        { QStringLiteral("recorder__cancel_confirm_title"), QStringLiteral("本当にしたいですかキャンセル？") },
        { QStringLiteral("recorder__no"), QStringLiteral("いいえ") },
        { QStringLiteral("recorder__no_enough_battery_desc"), QStringLiteral("録画したビデオを保存する場合は「OK」を、破棄する場合は「キャンセル」をクリックしてください。") },
        { QStringLiteral("recorder__no_enough_battery_title"), QStringLiteral("バッテリー残量が少ないです") },
        { QStringLiteral("recorder__no_free_space_desc"), QStringLiteral("録画したビデオを保存する場合は「OK」を、破棄する場合は「キャンセル」をクリックしてください。") },
        { QStringLiteral("recorder__no_free_space_title"), QStringLiteral("ストレージスペースが不十分です") },
        { QStringLiteral("recorder__ok"), QStringLiteral("確認") },
        { QStringLiteral("recorder__rotate_device_part_1"), QStringLiteral("お使いのデバイスを") },
        { QStringLiteral("recorder__rotate_device_part_2"), QStringLiteral("回転させてください。") },
        { QStringLiteral("recorder__saving_video"), QStringLiteral("ビデオを保存中です...") },
        { QStringLiteral("recorder__time_left_msg"), QStringLiteral("残り %d 分") },
        { QStringLiteral("recorder__yes_im_sure"), QStringLiteral("わかった！") },
        { QStringLiteral("recorder__please_wait"), QStringLiteral("お待ちください") },
        { QStringLiteral("recorder__unsaved_parts_kept_in"), QStringLiteral("保存できなかった録画の部分は次の場所にあります：") },
    };
    return table;
}

// Texts for "ko", the last entry in kTables. Here rotate_device part 1 carries the trailing space
// between the two parts.
const Table& tableko()
{
    static const Table table {
        { QStringLiteral("recorder__40_minutes_limit"), QStringLiteral("최장 40분.") },
        { QStringLiteral("recorder__back"), QStringLiteral("돌아가기") },
        { QStringLiteral("recorder__be_ready"), QStringLiteral("준비!") },
        { QStringLiteral("recorder__cancel"), QStringLiteral("취소") },
        { QStringLiteral("recorder__cancel_confirm_msg_part_1"), QStringLiteral("너는") },
        { QStringLiteral("recorder__cancel_confirm_msg_part_2"), QStringLiteral("잃을") },
        { QStringLiteral("recorder__cancel_confirm_msg_part_3"), QStringLiteral("비디오를!") },
        { QStringLiteral("recorder__cancel_confirm_title"), QStringLiteral("정말취소?") },
        { QStringLiteral("recorder__no"), QStringLiteral("아니요") },
        { QStringLiteral("recorder__no_enough_battery_desc"), QStringLiteral("녹화한 비디오를 저장하려면 \"확인\"을 클릭하고, 폐기하려면 \"취소\"를 클릭하십시오.") },
        { QStringLiteral("recorder__no_enough_battery_title"), QStringLiteral("배터리 잔량이 낮음") },
        { QStringLiteral("recorder__no_free_space_desc"), QStringLiteral("녹화한 비디오를 저장하려면 \"확인\"을 클릭하고, 폐기하려면 \"취소\"를 클릭하십시오.") },
        { QStringLiteral("recorder__no_free_space_title"), QStringLiteral("저장 공간이 부족합니다") },
        { QStringLiteral("recorder__ok"), QStringLiteral("확인") },
        { QStringLiteral("recorder__rotate_device_part_1"), QStringLiteral("장치를 ") },
        { QStringLiteral("recorder__rotate_device_part_2"), QStringLiteral("회전해 주세요.") },
        { QStringLiteral("recorder__saving_video"), QStringLiteral("비디오 저장 중...") },
        { QStringLiteral("recorder__time_left_msg"), QStringLiteral("남은 %d 분") },
        { QStringLiteral("recorder__yes_im_sure"), QStringLiteral("확인!") },
        { QStringLiteral("recorder__please_wait"), QStringLiteral("잠시 기다려주세요") },
        { QStringLiteral("recorder__unsaved_parts_kept_in"), QStringLiteral("저장하지 못한 녹화 부분은 다음 위치에 있습니다: ") },
    };
    return table;
}

// clang-format on

struct LocaleTable {
    // A full language tag compared for exact, case-sensitive equality with the locale's tag: "en"
    // matches "en" but neither "en-US" nor "EN".
    const char* tag;
    // A function rather than the table itself, so a locale's hash is built only the first time
    // that locale is looked up, and kTables needs no hash at startup.
    const Table& (*table)();
};

// Compared in this order; the first equal tag wins.
const std::array<LocaleTable, 8> kTables { {
    { "en", &tableen },
    { "zh-CN", &tablezhCN },
    { "es-MX", &tableesMX },
    { "fr-CA", &tablefrCA },
    { "pt-BR", &tableptBR },
    { "ru", &tableru },
    { "ja", &tableja },
    { "ko", &tableko },
} };

} // namespace

// The first kTables entry whose tag equals the current locale's tag picks the table, and that
// table's value for key is returned. An unknown tag or key gives the key back unchanged. For
// example, string("recorder__ok") is "Ok" under "en", "Confirmar" under "es-MX" and "recorder__ok"
// under "de".
QString Localized::string(const QString& key)
{
    // Rebuilt from the current locale on every call; at most eight string compares follow before
    // one hash lookup.
    const QString tag = RecorderLocale::current().toLanguageTag();
    for (const auto& entry : kTables) {
        if (tag == QLatin1String(entry.tag)) {
            // value(key, key) gives the key itself when this table lacks it. The loop ends here
            // even then, so a key missing from the matching table is not looked up in another,
            // English included.
            return entry.table().value(key, key);
        }
    }
    // No table has this tag: the key itself is shown, not the English text.
    return key;
}

// Nothing in this file is rebuilt. The tables already built stay as they are; only which one
// string() picks can change, through RecorderLocale::current().
void Localized::setLocale(const services::AppLocale& locale)
{
    RecorderLocale::set(locale);
}

} // namespace vandrel::recorder
