/*
 * A connection form that edits one DBProfile at a time: the one selected in the shared
 * DBProfileState or, before any selection, a default profile made on demand. loadInterface builds
 * the widgets and must run before awakeFromNib, whose bindConfig connects to those fields.
 * awakeFromNib also joins the state as a delegate on the main queue and lets the server-status
 * notice hide the spinner. Host, user and password are written into the profile as they are typed.
 * Port, scheme and auto-login are taken when Connect is pressed, which saves the profile, posts
 * the list notice and, for the Deraz scheme only, shows the spinner and posts a connect request.
 * connectionFinished matches that request.
 */
#include <kestrune/profiles/DBProfileDetailViewController.h>

#include <kestrune/AppNotifications.h>
#include <kestrune/Localized.h>
#include <kestrune/PortField.h>
#include <kestrune/data/records/DBProfile.h>
#include <kestrune/profiles/DBProfileState.h>
#include <kestrune/profiles/DBProfileStateManager.h>
#include <kestrune/profiles/ProfileWrites.h>

#include <pavisade/forms/XXXSpinningProgressIndicator.h>

#include <bastwick/platform/DispatchQueue.h>
#include <bastwick/platform/NotificationCenter.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

using Kestrune::L;

DBProfileDetailViewController::DBProfileDetailViewController(QWidget *parent)
    : X3CommonViewController(parent)
{
}

DBProfileDetailViewController::~DBProfileDetailViewController()
{
    // m_joinedState is set only after addDelegate, so the destructor removes only a delegate that
    // was added.
    if (m_joinedState)
        DBProfileStateManager::sharedInstance().state()->removeDelegate(this);
}

std::shared_ptr<DBProfile> DBProfileDetailViewController::currentProfile()
{
    // Made lazily, so the bound fields and actions always have a profile. It stays until
    // profileSelectedChanged replaces it.
    if (!m_currentProfile) {
        m_currentProfile = std::make_shared<DBProfile>();
        m_currentProfile->setHost(QStringLiteral("127.0.0.1"));
        m_currentProfile->setUsername(QStringLiteral("root"));
        m_currentProfile->setPassword(QStringLiteral(""));
        m_currentProfile->setPort(6379);
        m_currentProfile->setScheme(kDerazURLScheme);
    }
    return m_currentProfile;
}

QStringList DBProfileDetailViewController::schemes()
{
    // The list's order is the combo's order: selectedScheme and profileSelectedChanged map between
    // them by index.
    return {kDerazURLScheme, kMySQLURLScheme, kPostgreSQLURLScheme};
}

QString DBProfileDetailViewController::selectedScheme() const
{
    const int index = m_scheme ? m_scheme->currentIndex() : -1;
    // With no combo or no selection (index -1), index 0 is used, so the first scheme,
    // kDerazURLScheme, is chosen.
    return schemes().value(index < 0 ? 0 : index);
}

qint64 DBProfileDetailViewController::defaultPort(const QString &scheme)
{
    if (scheme == kMySQLURLScheme)
        return 3306;
    if (scheme == kPostgreSQLURLScheme)
        return 5432;
    if (scheme == kDerazURLScheme)
        return 6379;
    // An unknown scheme gives 0, which profileSelectedChanged treats as having no default port.
    return 0;
}

bool DBProfileDetailViewController::isConnecting() const
{
    // The spinner's visibility is what marks a connection attempt in progress.
    return !const_cast<DBProfileDetailViewController *>(this)->progressIndicator()->isHidden();
}

void DBProfileDetailViewController::loadInterface()
{
    m_scheme = new QComboBox(this);
    m_scheme->setObjectName(QStringLiteral("dbTypePopUpBtn"));
    m_host = new QLineEdit(this);
    m_host->setObjectName(QStringLiteral("hostTextFld"));
    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("userTextFld"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("passwordTextFld"));
    m_password->setEchoMode(QLineEdit::Password);
    m_port = new QLineEdit(this);
    m_port->setObjectName(QStringLiteral("portTextFld"));
    m_autoLogin = new QCheckBox(L(QStringLiteral("Connect at start")), this);
    m_autoLogin->setObjectName(QStringLiteral("autoLoginBtn"));
    m_connect = new QPushButton(L(QStringLiteral("Connect")), this);
    m_connect->setObjectName(QStringLiteral("connectionBtn"));
    m_connect->setDefault(true);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(L(QStringLiteral("Type")), m_scheme);
    form->addRow(L(QStringLiteral("Host")), m_host);
    form->addRow(L(QStringLiteral("User")), m_user);
    form->addRow(L(QStringLiteral("Password")), m_password);
    form->addRow(L(QStringLiteral("Port")), m_port);
    form->addRow(QString(), m_autoLogin);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_connect);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);

    // activated fires only on a user's choice, not on setCurrentIndex, so selecting a profile does
    // not reset the port field.
    connect(m_scheme, &QComboBox::activated, this, [this](int) { schemaSelectedAction(); });
    connect(m_connect, &QPushButton::clicked, this, [this] { connectionBtnClicked(); });
    // clicked fires only on a user's click, not on setChecked, so showing a profile does not save
    // it again.
    connect(m_autoLogin, &QCheckBox::clicked, this, [this] { autoLoginBtnAction(); });
}

void DBProfileDetailViewController::awakeFromNib()
{
    X3CommonViewController::awakeFromNib();
    bindConfig();
    // Join at once: the state adds observers on its own queue, later, and the list's
    // first fetch may announce its selection before then; the form would miss it and go
    // on showing a blank profile beside the selected row.
    const std::shared_ptr<DBProfileState> state = DBProfileStateManager::sharedInstance().state();
    // Delegate calls are made on the main queue, where the widgets can be touched.
    state->addDelegate<DBProfileStateDelegate>(this, Bastwick::mainQueue());
    state->deactivate();
    m_joinedState = true;
    // Any server-status notice hides the spinner, whichever profile it concerns.
    Bastwick::NotificationCenter::defaultCenter().addObserver(this, kDBConnectServerStatusMsg,
                                                              [this](const auto &) { hideActivityView(); });
    // Filled after bindConfig, so the combo starts at index 0 until a selection sets it.
    dbTypePopUpBtnConfig();
    hideActivityView();
}

void DBProfileDetailViewController::bindConfig()
{
    // The fields write through to whichever profile is shown at the time.
    connect(m_host, &QLineEdit::textEdited, this,
            [this](const QString &text) { currentProfile()->setHost(text); });
    connect(m_user, &QLineEdit::textEdited, this,
            [this](const QString &text) { currentProfile()->setUsername(text); });
    connect(m_password, &QLineEdit::textEdited, this,
            [this](const QString &text) { currentProfile()->setPassword(text); });
    // setText does not emit textEdited, so filling the fields here or on selection never writes
    // back into the profile.
    const auto profile = currentProfile();
    m_host->setText(profile->host());
    m_user->setText(profile->username());
    m_password->setText(profile->password());
    m_port->setText(QString::number(profile->port()));
}

void DBProfileDetailViewController::dbTypePopUpBtnConfig()
{
    // Cleared first, so calling this again does not duplicate the entries.
    m_scheme->clear();
    m_scheme->addItems(schemes());
}

void DBProfileDetailViewController::schemaSelectedAction()
{
    const auto profile = currentProfile();
    const QString scheme = selectedScheme();
    // The scheme is stored at once. Only the port field changes; the profile's port waits for
    // Connect.
    profile->setScheme(scheme);
    if (profile->name() == kMySQLURLScheme)
        profile->setName(scheme);
    // The profile's port follows at connect, from the field.
    m_port->setText(QString::number(defaultPort(scheme)));
}

void DBProfileDetailViewController::profileSelectedChanged(DBProfileState *,
                                                           const std::shared_ptr<DBProfile> &profile)
{
    // A null selection is ignored, and the form keeps the profile it shows.
    if (!profile)
        return;
    // The bound fields follow the new profile at once.
    m_currentProfile = profile;
    m_host->setText(profile->host());
    m_user->setText(profile->username());
    m_password->setText(profile->password());
    const qsizetype schemeIndex = schemes().indexOf(profile->scheme());
    // A scheme missing from the list, or an empty one, leaves the combo where it was.
    if (!profile->scheme().isEmpty() && schemeIndex >= 0)
        m_scheme->setCurrentIndex(int(schemeIndex));
    // The fix-up is written into the selected profile object itself, then shown.
    if (profile->host().isEmpty())
        profile->setHost(QStringLiteral("127.0.0.1"));
    m_host->setText(profile->host());
    // A port below 1 takes the scheme's default. For example, a PostgreSQL profile with port 0
    // gets 5432. With an unknown scheme it stays 0, and the port field keeps its previous text.
    if (profile->port() < 1) {
        const qint64 port = defaultPort(profile->scheme());
        if (port > 0)
            profile->setPort(port);
    }
    if (profile->port() > 0)
        m_port->setText(QString::number(profile->port()));
    m_autoLogin->setChecked(profile->autoLogin());
}

void DBProfileDetailViewController::connectionBtnClicked()
{
    // Refused before anything is saved: the stored profile keeps its last usable port.
    const std::optional<qint64> port = Kestrune::connectablePortOrWarn(m_port->text(), window());
    // An unusable port stops everything here: the profile is left unchanged and not saved.
    if (!port)
        return;
    const auto profile = currentProfile();
    profile->setPort(*port);
    profile->setScheme(selectedScheme());
    // An unnamed profile is named after its scheme.
    if (profile->name().isEmpty())
        profile->setName(profile->scheme());
    profile->setAutoLogin(m_autoLogin->isChecked());
    // The list notice is posted whether or not the save succeeded.
    const bool saved = Kestrune::saveProfileOrWarn(profile, window());
    Bastwick::NotificationCenter::defaultCenter().post(kDBProfileListAddMsg);
    profile->urlFormat();
    // Only the Deraz scheme goes on to connect. For any other scheme the spinner is never shown.
    if (profile->scheme() != kDerazURLScheme) {
        if (!saved)
            return; // the warning said why it is not saved; there is nothing to connect

        // Only Deraz servers can be connected; say so instead of spinning for ever.
        Kestrune::showWarning(window(),
                              L(QStringLiteral("ProfileSchemeNotSupported")).arg(profile->scheme()));
        return;
    }
    displayActivityView();
    // Remembered so that connectionFinished reacts only to this request's result.
    m_requestedProfile = profile;
    Bastwick::NotificationCenter::defaultCenter().post(kDBProfileRequestConnectMsg,
                                                       QVariant::fromValue(profile));
}

void DBProfileDetailViewController::connectionFinished(bool succeeded,
                                                       const std::shared_ptr<DBProfile> &profile)
{
    // Only a failure of the profile this form asked for hides the spinner here; any other result
    // leaves it as it is.
    if (!succeeded && profile && profile == m_requestedProfile.lock())
        hideActivityView();
}

void DBProfileDetailViewController::autoLoginBtnAction()
{
    const auto profile = currentProfile();
    profile->setAutoLogin(m_autoLogin->isChecked());
    // Auto-login is saved as soon as it is toggled, unlike the port and scheme, which wait for
    // Connect.
    Kestrune::saveProfileOrWarn(profile, window());
}
