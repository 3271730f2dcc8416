object SubWinUnit: TSubWinUnit
  object MesWin: TVxRGBPanel
    AutoSize = False
    SizeX = 940
    SizeY = 208
    OffsetX = 189
    OffsetY = 496
  end
  object MesBack: TVxRGBPanel
    Parent = MesWin
    SizeX = 902
    SizeY = 201
    OffsetX = 0
    OffsetY = 0
    Text = 'MesBack.png'
  end
  object MesText: TVxRGBPanel
    Parent = MesBack
    MouseControl = False
    AutoSize = False
    SizeX = 832
    SizeY = 152
    OffsetX = 35
    OffsetY = 24
  end
  object MesRain: TVxRGBPanel
    Parent = MesWin
    AutoSize = False
    SizeX = 900
    SizeY = 7
    OffsetX = 0
    OffsetY = 201
    Text = 'MesRain.png'
  end
  object MesFrame: TVxRGBPanel
    Parent = MesWin
    SizeX = 940
    SizeY = 201
    OffsetX = 0
    OffsetY = 0
    Text = 'MesFrame.png'
  end
  object MesLook: TVxRGBBtn
    Parent = MesFrame
    SizeX = 36
    SizeY = 36
    OffsetX = 904
    OffsetY = 10
    NumBlock = 4
    Text = 'MesHide.png'
    PatFocus = 1
    PatDown = 1
    PatDisable = 1
  end
  object MesAuto: TVxRGBBtn
    Parent = MesFrame
    SizeX = 36
    SizeY = 36
    OffsetX = 904
    OffsetY = 51
    NumBlock = 7
    Text = 'MesAuto.png'
    PatFocus = 3
    PatSelected = 3
    AnimeWait = 3
    AnimeType = batRoundtrip
  end
  object MesSkip: TVxRGBBtn
    Parent = MesFrame
    SizeX = 36
    SizeY = 36
    OffsetX = 904
    OffsetY = 88
    NumBlock = 7
    Text = 'MesSkip.png'
    PatFocus = 3
    PatSelected = 3
    AnimeWait = 3
    AnimeType = batRoundtrip
  end
  object MesWait: TVxRGBBtn
    Visible = False
    SizeX = 44
    SizeY = 38
    OffsetX = 1220
    OffsetY = 670
    NumBlock = 7
    Text = 'MesWait.png'
    PatNormal = 7
    AnimeWait = 3
  end
  object NovelWin: TVxRGBPanel
    AutoSize = False
    SizeX = 1280
    SizeY = 720
    OffsetX = 0
    OffsetY = 0
  end
  object NovelText: TVxRGBPanel
    Parent = NovelWin
    AutoSize = False
    SizeX = 832
    SizeY = 602
    OffsetX = 224
    OffsetY = 56
  end
  object NovelWait: TVxRGBBtn
    Parent = NovelWin
    SizeX = 44
    SizeY = 38
    OffsetX = 1012
    OffsetY = 620
    NumBlock = 7
    Text = 'MesWait.png'
    PatNormal = 7
    AnimeWait = 3
  end
  object LogWin: TVxRGBPanel
    AutoSize = False
    SizeX = 1280
    SizeY = 720
    OffsetX = 0
    OffsetY = 0
  end
  object LogText: TVxRGBPanel
    Parent = LogWin
    AutoSize = False
    SizeX = 832
    SizeY = 602
    OffsetX = 224
    OffsetY = 56
  end
  object LogBar: TVxRGBPanel
    Parent = LogWin
    SizeX = 30
    SizeY = 542
    OffsetX = 1060
    OffsetY = 86
    Text = 'BacklogBar.png'
  end
  object LogPos: TVxRGBBtn
    Parent = LogBar
    MouseControl = False
    SizeX = 28
    SizeY = 28
    OffsetX = 1
    OffsetY = 0
    Text = 'BacklogPos.png'
  end
  object LogUp: TVxRGBBtn
    Parent = LogWin
    SizeX = 30
    SizeY = 30
    OffsetX = 1060
    OffsetY = 56
    NumBlock = 4
    Text = 'BacklogUp.png'
    PatFocus = 1
    PatDown = 1
    PatDisable = 1
  end
  object LogDown: TVxRGBBtn
    Parent = LogWin
    SizeX = 30
    SizeY = 30
    OffsetX = 1060
    OffsetY = 628
    NumBlock = 4
    Text = 'BacklogDown.png'
    PatFocus = 1
    PatDown = 1
    PatDisable = 1
  end
  object DateWin: TVxRGBPanel
    Visible = False
    AutoSize = False
    SizeX = 207
    SizeY = 122
    OffsetX = 0
    OffsetY = 0
  end
  object Month1: TVxRGBPanel
    Parent = DateWin
    SizeX = 62
    SizeY = 74
    OffsetX = 14
    OffsetY = 5
    NumBlock = 10
    Text = 'CalDateNum.png'
  end
  object Month2: TVxRGBPanel
    Parent = DateWin
    SizeX = 62
    SizeY = 74
    OffsetX = 49
    OffsetY = 5
    NumBlock = 10
    Text = 'CalDateNum.png'
  end
  object Day1: TVxRGBPanel
    Parent = DateWin
    SizeX = 62
    SizeY = 74
    OffsetX = 110
    OffsetY = 5
    NumBlock = 10
    Text = 'CalDateNum.png'
  end
  object Day2: TVxRGBPanel
    Parent = DateWin
    SizeX = 62
    SizeY = 74
    OffsetX = 145
    OffsetY = 5
    NumBlock = 10
    Text = 'CalDateNum.png'
  end
  object DateSep: TVxRGBPanel
    Parent = DateWin
    SizeX = 40
    SizeY = 57
    OffsetX = 91
    OffsetY = 12
    Text = 'CalSlash.png'
  end
  object Week: TVxRGBPanel
    Parent = DateWin
    SizeX = 154
    SizeY = 60
    OffsetX = 34
    OffsetY = 62
    NumBlock = 7
    Text = 'CalWeek.png'
  end
  object TimeWin: TVxRGBPanel
    Visible = False
    AutoSize = False
    SizeX = 177
    SizeY = 65
    OffsetX = 1103
    OffsetY = 0
  end
  object Hour1: TVxRGBPanel
    Parent = TimeWin
    SizeX = 46
    SizeY = 52
    OffsetX = 0
    OffsetY = 13
    NumBlock = 10
    Text = 'CalTimeNum.png'
  end
  object Hour2: TVxRGBPanel
    Parent = TimeWin
    SizeX = 46
    SizeY = 52
    OffsetX = 33
    OffsetY = 13
    NumBlock = 10
    Text = 'CalTimeNum.png'
  end
  object Min1: TVxRGBPanel
    Parent = TimeWin
    SizeX = 46
    SizeY = 52
    OffsetX = 88
    OffsetY = 13
    NumBlock = 10
    Text = 'CalTimeNum.png'
  end
  object Min2: TVxRGBPanel
    Parent = TimeWin
    SizeX = 46
    SizeY = 52
    OffsetX = 121
    OffsetY = 13
    NumBlock = 10
    Text = 'CalTimeNum.png'
  end
  object TimeSep: TVxRGBPanel
    Parent = TimeWin
    SizeX = 20
    SizeY = 36
    OffsetX = 76
    OffsetY = 16
    Text = 'CalColon.png'
  end
  object SelWin: TVxRGBPanel
    Visible = False
    SizeX = 900
    SizeY = 196
    OffsetX = 190
    OffsetY = 262
    Text = 'SelWindow.png'
  end
  object SelCur: TVxRGBPanel
    Parent = SelWin
    SizeX = 870
    SizeY = 34
    OffsetX = 15
    OffsetY = 21
    Text = 'SelCursor.png'
  end
  object SelText: TVxRGBPanel
    Parent = SelWin
    AutoSize = False
    SizeX = 832
    SizeY = 152
    OffsetX = 32
    OffsetY = 22
  end
  object MenuWin: TVxRGBPanel
    Visible = False
    AutoSize = False
    SizeX = 1280
    SizeY = 720
    OffsetX = 0
    OffsetY = 0
  end
  object MenuBtn1: TVxRGBBtn
    Parent = MenuWin
    SizeX = 322
    SizeY = 44
    OffsetX = 460
    OffsetY = 110
    NumBlock = 5
    Text = 'Menu01.png'
    Tag = 0
    PatFocus = 3
    PatDisable = 1
    AnimeWait = 4
  end
  object MenuBtn2: TVxRGBBtn
    Parent = MenuWin
    SizeX = 322
    SizeY = 44
    OffsetX = 460
    OffsetY = 166
    NumBlock = 5
    Text = 'Menu02.png'
    Tag = 1
    PatFocus = 3
    PatDisable = 1
    AnimeWait = 4
  end
  object MenuBtn3: TVxRGBBtn
    Parent = MenuWin
    SizeX = 322
    SizeY = 44
    OffsetX = 460
    OffsetY = 222
    NumBlock = 5
    Text = 'Menu03.png'
    Tag = 2
    PatFocus = 3
    PatDisable = 1
    AnimeWait = 4
  end
  object MenuBtn4: TVxRGBBtn
    Parent = MenuWin
    SizeX = 322
    SizeY = 44
    OffsetX = 460
    OffsetY = 278
    NumBlock = 5
    Text = 'Menu04.png'
    Tag = 3
    PatFocus = 3
    PatDisable = 1
    AnimeWait = 4
  end
  object MenuBtn5: TVxRGBBtn
    Parent = MenuWin
    SizeX = 322
    SizeY = 44
    OffsetX = 460
    OffsetY = 334
    NumBlock = 5
    Text = 'Menu05.png'
    Tag = 4
    PatFocus = 3
    PatDisable = 1
    AnimeWait = 4
  end
  object MenuBtn6: TVxRGBBtn
    Parent = MenuWin
    SizeX = 322
    SizeY = 44
    OffsetX = 460
    OffsetY = 390
    NumBlock = 5
    Text = 'Menu06.png'
    Tag = 5
    PatFocus = 3
    PatDisable = 1
    AnimeWait = 4
  end
  object MenuBtn7: TVxRGBBtn
    Parent = MenuWin
    SizeX = 322
    SizeY = 44
    OffsetX = 460
    OffsetY = 446
    NumBlock = 5
    Text = 'Menu07.png'
    Tag = 6
    PatFocus = 3
    PatDisable = 1
    AnimeWait = 4
  end
  object MenuBtn8: TVxRGBBtn
    Parent = MenuWin
    SizeX = 322
    SizeY = 44
    OffsetX = 460
    OffsetY = 502
    NumBlock = 5
    Text = 'Menu08.png'
    Tag = 7
    PatFocus = 3
    PatDisable = 1
    AnimeWait = 4
  end
  object MenuBtn9: TVxRGBBtn
    Parent = MenuWin
    SizeX = 322
    SizeY = 44
    OffsetX = 460
    OffsetY = 558
    NumBlock = 5
    Text = 'Menu09.png'
    Tag = 8
    PatFocus = 3
    PatDisable = 1
    AnimeWait = 4
  end
  object PlaceWin: TVxRGBPanel
    Visible = False
    AutoSize = False
    SizeX = 158
    SizeY = 48
    OffsetX = 0
    OffsetY = 672
  end
  object InfoWin: TVxRGBPanel
    Visible = False
    AutoSize = False
    SizeX = 164
    SizeY = 20
    OffsetX = 860
    OffsetY = 0
  end
  object InfoText: TVxRGBText
    Parent = InfoWin
    AutoSize = False
    SizeX = 160
    SizeY = 16
    OffsetX = 2
    OffsetY = 2
    AntiAliase = True
    FontSize = 16
  end
end
