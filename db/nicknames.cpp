// Source: the name relations of names.csv in carltonnorthern/nicknames
// (github.com/carltonnorthern/nicknames, Apache License 2.0), which lists the
// nicknames of each English given name. Only nicknames that stand for one
// given name are kept: "Chris" (Christopher, Christine), "Alex", "Sam",
// "Pat", "Terry", "Al", "Fred" and their like name several people and are
// left out, so that they never join two different people.
#include "db/nicknames.h"

namespace {

constexpr Nickname k_nicknames[] = {
    {"ABBY", "ABIGAIL"},      {"ABE", "ABRAHAM"},       {"ANDY", "ANDREW"},       {"DREW", "ANDREW"},
    {"ANGIE", "ANGELA"},      {"TONY", "ANTHONY"},      {"ARCHIE", "ARCHIBALD"},  {"ARNIE", "ARNOLD"},
    {"ART", "ARTHUR"},        {"BARB", "BARBARA"},      {"BABS", "BARBARA"},      {"BARBIE", "BARBARA"},
    {"BEN", "BENJAMIN"},      {"BENJY", "BENJAMIN"},    {"BERNIE", "BERNARD"},    {"BEV", "BEVERLY"},
    {"BOB", "ROBERT"},        {"BOBBY", "ROBERT"},      {"ROB", "ROBERT"},        {"ROBBIE", "ROBERT"},
    {"BRAD", "BRADLEY"},      {"CAL", "CALVIN"},        {"CATHY", "CATHERINE"},
    {"CATE", "CATHERINE"},    {"KATHY", "KATHERINE"},   {"KATE", "KATHERINE"},    {"KATIE", "KATHERINE"},
    {"KATY", "KATHERINE"},    {"CHARLIE", "CHARLES"},
    {"CHUCK", "CHARLES"},     {"CHAS", "CHARLES"},      {"CHET", "CHESTER"},      {"CINDY", "CYNTHIA"},
    {"CONNIE", "CONSTANCE"},  {"DAN", "DANIEL"},        {"DANNY", "DANIEL"},      {"DAVE", "DAVID"},
    {"DAVEY", "DAVID"},       {"DEB", "DEBORAH"},       {"DEBBIE", "DEBORAH"},    {"DEBBY", "DEBORAH"},
    {"DICK", "RICHARD"},      {"RICH", "RICHARD"},      {"RICK", "RICHARD"},      {"RICKY", "RICHARD"},
    {"RICHIE", "RICHARD"},    {"DON", "DONALD"},        {"DONNIE", "DONALD"},     {"DOT", "DOROTHY"},
    {"DOTTIE", "DOROTHY"},    {"DOUG", "DOUGLAS"},      {"ED", "EDWARD"},         {"EDDIE", "EDWARD"},
    {"NED", "EDWARD"},        {"TED", "EDWARD"},        {"TEDDY", "EDWARD"},      {"ELLIE", "ELEANOR"},
    {"LIZ", "ELIZABETH"},     {"LIZZIE", "ELIZABETH"},  {"LIZA", "ELIZABETH"},    {"BETH", "ELIZABETH"},
    {"BETSY", "ELIZABETH"},   {"BETTY", "ELIZABETH"},   {"BESS", "ELIZABETH"},    {"BESSIE", "ELIZABETH"},
    {"ELIZA", "ELIZABETH"},   {"EMMY", "EMILY"},        {"ERNIE", "ERNEST"},
    {"FRANK", "FRANCIS"},     {"FRANKIE", "FRANCIS"},   {"GENE", "EUGENE"},       {"GINNY", "VIRGINIA"},    {"GREG", "GREGORY"},      {"HANK", "HENRY"},        {"HAL", "HAROLD"},        {"HERB", "HERBERT"},      {"HOWIE", "HOWARD"},      {"IKE", "ISAAC"},
    {"JAKE", "JACOB"},        {"JIM", "JAMES"},         {"JIMMY", "JAMES"},
    {"JAMIE", "JAMES"},       {"JEFF", "JEFFREY"},      {"JEN", "JENNIFER"},
    {"JENNY", "JENNIFER"},    {"JENNIE", "JENNIFER"},   {"JERRY", "GERALD"},      {"JOE", "JOSEPH"},        {"JOEY", "JOSEPH"},       {"JOHNNY", "JOHN"},
    {"JACK", "JOHN"},         {"JON", "JONATHAN"},      {"JUDY", "JUDITH"},       {"KEN", "KENNETH"},
    {"KENNY", "KENNETH"},     {"LARRY", "LAWRENCE"},    {"LEN", "LEONARD"},       {"LENNY", "LEONARD"},
    {"MAGGIE", "MARGARET"},   {"MEG", "MARGARET"},      {"PEGGY", "MARGARET"},
    {"PEG", "MARGARET"},      {"MARGE", "MARGARET"},    {"MARGIE", "MARGARET"},   {"MARTY", "MARTIN"},
    {"MATT", "MATTHEW"},      {"MIKE", "MICHAEL"},      {"MICKEY", "MICHAEL"},    {"MITCH", "MITCHELL"},
    {"MOLLY", "MARY"},        {"POLLY", "MARY"},        {"NATE", "NATHAN"},
    {"NICK", "NICHOLAS"},     {"NICKY", "NICHOLAS"},    {"PAM", "PAMELA"},        {"PATSY", "PATRICIA"},
    {"PATTY", "PATRICIA"},    {"TRISH", "PATRICIA"},    {"PETE", "PETER"},        {"PHIL", "PHILIP"},
    {"RANDY", "RANDALL"},     {"RAY", "RAYMOND"},       {"REG", "REGINALD"},      {"REGGIE", "REGINALD"},
    {"RON", "RONALD"},        {"RONNIE", "RONALD"},     {"ROSIE", "ROSE"},
    {"RUSS", "RUSSELL"},      {"SALLY", "SARAH"},       {"STEVE", "STEVEN"},
    {"STU", "STUART"},        {"SUE", "SUSAN"},         {"SUSIE", "SUSAN"},
    {"SUZY", "SUSAN"},        {"TAMMY", "TAMARA"},      {"TIM", "TIMOTHY"},       {"TIMMY", "TIMOTHY"},
    {"TOM", "THOMAS"},        {"TOMMY", "THOMAS"},      {"VIC", "VICTOR"},
    {"VICKY", "VICTORIA"},    {"VICKI", "VICTORIA"},    {"WALLY", "WALTER"},      {"WALT", "WALTER"},
    {"BILL", "WILLIAM"},      {"BILLY", "WILLIAM"},     {"WILL", "WILLIAM"},      {"WILLY", "WILLIAM"},
    {"WILLIE", "WILLIAM"},    {"LIAM", "WILLIAM"},      {"ZACH", "ZACHARY"},      {"ZACK", "ZACHARY"},
};

}  // namespace

std::span<const Nickname> nickname_table() { return k_nicknames; }
