#include "NavigatorTable.h"

namespace Core {

namespace {

NavNode node(int level, const char *caption, const char *fullCaption, int picture, int number,
             NavCondition condition = NavCondition::Always)
{
    return {level,
            {number, QString::fromUtf8(caption), QString::fromUtf8(fullCaption), picture},
            condition};
}

// "Same" full captions are written out; pictures are the shared 16-pixel ones.
QVector<NavNode> buildNavigatorNodes()
{
    using C = NavCondition;
    return {
        node(0, "Безопасность", "", 2, -1),
        node(1, "Пользователи", "", 3, 2),
        node(1, "Роли", "", 4, 3),
        node(1, "Профили", "", 5, 4),
        node(1, "Аудит", "Аудит", 6, 23),
        node(2, "Просмотр", "Просмотр аудита", 0, -1),
        node(3, "Общий", "Общий аудит", 6, 19),
        node(3, "Операторов", "Аудит операторов", 6, 24),
        node(3, "Сеансов", "Аудит сеансов", 6, 25),
        node(3, "Доступа", "Аудит доступа", 6, 26),
        node(3, "Объектов", "Аудит объектов", 6, 27),
        node(2, "Опции", "Опции аудита", 0, -1),
        node(3, "Операторов", "Опции аудита операторов", 6, 20),
        node(3, "Привилегий", "Опции аудита привилегий", 6, 21),
        node(3, "Объектов", "Опции аудита объектов", 6, 22),
        node(0, "Мониторинг", "", 7, -1),
        node(1, "Сеансы", "", 8, 12),
        node(2, "Блокировки", "Сеансы - Блокировки", 8, 13),
        node(2, "Ожидания", "Сеансы - Ожидания", 8, 14),
        node(2, "Транзакции", "Сеансы - Транзакции", 8, 34),
        node(2, "Ввод/вывод", "Сеансы - Ввод/вывод", 8, 15),
        node(2, "Очереди", "Сеансы - Очереди", 8, 16, C::Release9),
        node(1, "Процессы", "", 9, 28),
        node(1, "Сигналы", "", 17, -1, C::Release10),
        node(2, "Текущие", "Сигналы - Текущие", 17, 32, C::Release10),
        node(2, "История", "Синалы - История", 17, 33, C::Release10),
        node(0, "Планировщик", "", 10, -1),
        node(1, "Задания", "", 11, 6),
        node(0, "Память", "", 13, -1),
        node(1, "SGA", "Память - SGA", 13, 8),
        node(1, "PGA", "Память - PGA", 13, 9),
        node(0, "Конфигурация", "", 12, -1),
        node(1, "Параметры инициализации", "", -1, 11),
        node(2, "Скрытые параметры", "Скрытые параметры", -1, 36, C::HiddenParams),
        node(0, "Хранение", "", 15, -1),
        node(1, "Табличные пространства", "Табличные пространства", 19, 18),
        node(1, "Файлы данных", "Файлы данных", 18, 29),
        node(1, "Отмена", "Отмена", 20, 38, C::Release9),
        node(2, "Сегменты отмены", "Сегменты отмены", 20, 35, C::Release9),
        node(2, "Статистика отмены", "Статистика отмены", 20, 37, C::Release9),
        node(0, "Диагностика", "Диагностика", 16, -1, C::Release10),
        node(1, "AWR", "AWR", 0, -1, C::Release10),
        node(2, "Снимки", "Снимки AWR", 14, 30, C::Release10),
        node(1, "ADDM", "ADDM", 0, -1, C::Release10),
        node(2, "Задачи", "Задачи ADDM", -1, 31, C::Release10),
    };
}

NavCommand command(int number, const char *name, const char *caption, const char *tabCaption,
                   const char *formKey, int baseFormId, quint32 threshold1 = 0, int formId1 = 0,
                   quint32 threshold2 = 0, int formId2 = 0)
{
    return {number,
            QString::fromLatin1(name),
            QString::fromUtf8(caption),
            QString::fromUtf8(tabCaption),
            QString::fromLatin1(formKey),
            baseFormId,
            threshold1,
            formId1,
            threshold2,
            formId2};
}

QVector<NavCommand> buildCommands()
{
    constexpr quint32 R9 = 900000000;
    constexpr quint32 R10 = 1000000000;
    constexpr quint32 R11 = 1100000000;
    return {
        command(2, "actSecUsers", "Пользователи", "Пользователи", "Users", 1000),
        command(3, "actSecRoles", "Роли", "Роли", "Roles", 1001),
        command(4, "actSecProfiles", "Профили", "Профили", "Profiles", 1002),
        command(19, "actAudViewTrail", "Общий аудит", "Общий аудит", "AudTrail", 1003),
        command(24, "actAudViewStatement", "Аудит операторов", "Аудит операторов", "AudStmt", 1004),
        command(25, "actAudViewSession", "Аудит сеансов", "Аудит сеансов", "AudSess", 1008, R9,
                1005),
        command(26, "actAudViewExists", "Аудит доступа", "Аудит доступа", "AudExists", 1006),
        command(27, "actAudViewObject", "Аудит объектов", "Аудит объектов", "AudObj", 1007),
        command(20, "actAudOptsStmt", "Опции аудита операторов", "Опции аудита операторов",
                "AudStmtOpts", 1009),
        command(21, "actAudOptsPriv", "Опции аудита привилегий", "Опции аудита привилегий",
                "AudPrivOpts", 1010),
        command(22, "actAudOptsObj", "Опции аудита объектов", "Опции аудита объектов", "AudObjOpts",
                1012, R10, 1011),
        command(23, "actAudit", "Управление аудитом", "", "", 0),
        command(-1, "actAudInitParams", "Параметры инициализации аудита", "", "", 0),
        command(12, "actSessions", "Все сеансы", "Все сеансы", "SessAll", 1013),
        command(13, "actSessionsLock", "Блокировки сеансов", "Блокировки сеансов", "SessLock",
                1014),
        command(14, "actSessionsWait", "Ожидания сеансов", "Ожидания сеансов", "SessWaits", 1016,
                R10, 1015),
        command(34, "actSessionsTransactions", "Транзакции сеансов", "Транзакции сеансов",
                "SessTrans", 1058, R10, 1017),
        command(15, "actSessionsIO", "Ввод/Вывод сеансов", "Ввод/Вывод сеансов", "SessIO", 1018),
        command(16, "actSessionsBlock", "Очереди сеансов", "Очередь сеансов", "SessQueue", 1020,
                R10, 1019),
        command(28, "actProcess", "Серверные процессы", "Процессы", "ProcAll", 1022, R9, 1023, R11,
                1021),
        command(32, "actAlertsOutstanding", "Текущие сигналы", "Текущие сигналы",
                "AlertsOutstanding", 1024),
        command(33, "actAlertsHistory", "История сигналов", "История сигналов", "AlertsHistory",
                1025),
        command(6, "actJobs", "Задания", "Задания", "Jobs", 1026),
        command(8, "actSGA", "SGA", "", "", 0),
        command(9, "actPGA", "PGA", "", "", 0),
        command(11, "actInitParams", "Параметры инициализации", "Параметры инициализации",
                "InitParams", 1060, R10, 1030),
        command(36, "actHiddenParams", "Скрытые параметры", "Скрытые параметры", "HiddenParams",
                1061, R10, 1031),
        command(18, "actTablespaces", "Табличные пространства", "Табличные пространства",
                "Tablespaces", 1062, R9, 1032),
        command(29, "actDatafiles", "Файлы данных", "Файлы данных", "DataFiles", 1063, R10, 1033),
        command(35, "actUndoSeg", "Сегменты отмены", "Сегменты отмены", "UndoSeg", 1034),
        command(37, "actUndoStat", "Статистика отмены", "Статистика отмены", "UndoStat", 1074, R10,
                1073),
        command(38, "actUndo", "Управление отменой", "", "", 0),
        command(30, "actAWRSnapshots", "Снимки AWR", "Снимки AWR", "AWRSnapshots", 1035),
        command(31, "actADDMTasks", "Задачи ADDM", "Задачи ADDM", "ADDMTasks", 1036),
        command(-1, "actProfili", "Управление профилями", "Управление профилями", "Profili", 1057),
    };
}

} // namespace

const QVector<NavNode> &navigatorNodes()
{
    static const QVector<NavNode> nodes = buildNavigatorNodes();
    return nodes;
}

bool conditionHolds(NavCondition condition, qint32 serverVersion, bool hiddenParamsAllowed)
{
    switch (condition) {
    case NavCondition::Always:
        return true;
    case NavCondition::Release9:
        return serverVersion > 899999999;
    case NavCondition::Release10:
        return serverVersion > 999999999;
    case NavCondition::HiddenParams:
        return hiddenParamsAllowed;
    }
    return false;
}

QVector<NavNode> visibleNavigatorNodes(qint32 serverVersion, bool hiddenParamsAllowed)
{
    QVector<NavNode> visible;
    // The level of the nearest hidden ancestor; everything deeper is skipped with it.
    int hiddenLevel = -1;
    for (const NavNode &node : navigatorNodes()) {
        if (hiddenLevel >= 0 && node.Level > hiddenLevel)
            continue;
        hiddenLevel = -1;
        if (!conditionHolds(node.Condition, serverVersion, hiddenParamsAllowed)) {
            hiddenLevel = node.Level;
            continue;
        }
        visible << node;
    }
    return visible;
}

int NavCommand::FormIdFor(qint32 serverVersion) const
{
    const auto version = static_cast<quint32>(serverVersion);
    if (FormId2 != 0 && version >= Threshold2)
        return FormId2;
    if (FormId1 != 0 && version >= Threshold1)
        return FormId1;
    return BaseFormId;
}

const QVector<NavCommand> &navCommands()
{
    static const QVector<NavCommand> commands = buildCommands();
    return commands;
}

const NavCommand *findCommand(int number)
{
    if (number < 0)
        return nullptr;
    for (const NavCommand &command : navCommands()) {
        if (command.Number == number)
            return &command;
    }
    return nullptr;
}

const NavCommand *findCommand(const QString &name)
{
    for (const NavCommand &command : navCommands()) {
        if (command.Name == name)
            return &command;
    }
    return nullptr;
}

} // namespace Core
