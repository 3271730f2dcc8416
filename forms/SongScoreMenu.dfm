object SongScoreMenu: TSongScoreMenu
  object SongScorePanel: TVxRGBPanel
    SizeX = 1280
    SizeY = 720
    OffsetX = 0
    OffsetY = 0
    Text = 'RankBGScore.png'
  end
  object BtnEasy: TVxRGBBtn
    Parent = SongScorePanel
    SizeX = 96
    SizeY = 32
    OffsetX = 494
    OffsetY = 117
    NumBlock = 4
    Text = 'RankBtnEasy.png'
    PatFocus = 1
    PatSelected = 1
    PatDown = 1
  end
  object BtnNormal: TVxRGBBtn
    Parent = SongScorePanel
    SizeX = 96
    SizeY = 32
    OffsetX = 596
    OffsetY = 117
    NumBlock = 4
    Text = 'RankBtnNormal.png'
    PatFocus = 1
    PatSelected = 1
    PatDown = 1
  end
  object BtnHard: TVxRGBBtn
    Parent = SongScorePanel
    SizeX = 96
    SizeY = 32
    OffsetX = 696
    OffsetY = 117
    NumBlock = 4
    Text = 'RankBtnHard.png'
    PatFocus = 1
    PatSelected = 1
    PatDown = 1
  end
  object PanelBase0: TVxRGBPanel
    Parent = SongScorePanel
    SizeX = 731
    SizeY = 50
    OffsetX = 184
    OffsetY = 160
    Text = 'RankBase.png'
  end
  object PanelBase1: TVxRGBPanel
    Parent = SongScorePanel
    SizeX = 731
    SizeY = 50
    OffsetX = 184
    OffsetY = 210
    Text = 'RankBase.png'
  end
  object PanelBase2: TVxRGBPanel
    Parent = SongScorePanel
    SizeX = 731
    SizeY = 50
    OffsetX = 184
    OffsetY = 260
    Text = 'RankBase.png'
  end
  object PanelBase3: TVxRGBPanel
    Parent = SongScorePanel
    SizeX = 731
    SizeY = 50
    OffsetX = 184
    OffsetY = 310
    Text = 'RankBase.png'
  end
  object PanelBase4: TVxRGBPanel
    Parent = SongScorePanel
    SizeX = 731
    SizeY = 50
    OffsetX = 184
    OffsetY = 360
    Text = 'RankBase.png'
  end
  object PanelBase5: TVxRGBPanel
    Parent = SongScorePanel
    SizeX = 731
    SizeY = 50
    OffsetX = 184
    OffsetY = 410
    Text = 'RankBase.png'
  end
  object PanelBase6: TVxRGBPanel
    Parent = SongScorePanel
    SizeX = 731
    SizeY = 50
    OffsetX = 184
    OffsetY = 460
    Text = 'RankBase.png'
  end
  object PanelBase7: TVxRGBPanel
    Parent = SongScorePanel
    SizeX = 731
    SizeY = 50
    OffsetX = 184
    OffsetY = 510
    Text = 'RankBase.png'
  end
  object PanelBase8: TVxRGBPanel
    Parent = SongScorePanel
    SizeX = 731
    SizeY = 50
    OffsetX = 184
    OffsetY = 560
    Text = 'RankBase.png'
  end
  object PanelBase9: TVxRGBPanel
    Parent = SongScorePanel
    SizeX = 731
    SizeY = 50
    OffsetX = 184
    OffsetY = 610
    Text = 'RankBase.png'
  end
  object PanelSong0: TVxRGBPanel
    Parent = SongScorePanel
    AutoSize = True
    SizeX = 268
    SizeY = 50
    OffsetX = 190
    OffsetY = 160
  end
  object PanelSong1: TVxRGBPanel
    Parent = SongScorePanel
    AutoSize = True
    SizeX = 268
    SizeY = 50
    OffsetX = 190
    OffsetY = 210
  end
  object PanelSong2: TVxRGBPanel
    Parent = SongScorePanel
    AutoSize = True
    SizeX = 268
    SizeY = 50
    OffsetX = 190
    OffsetY = 260
  end
  object PanelSong3: TVxRGBPanel
    Parent = SongScorePanel
    AutoSize = True
    SizeX = 268
    SizeY = 50
    OffsetX = 190
    OffsetY = 310
  end
  object PanelSong4: TVxRGBPanel
    Parent = SongScorePanel
    AutoSize = True
    SizeX = 268
    SizeY = 50
    OffsetX = 190
    OffsetY = 360
  end
  object PanelSong5: TVxRGBPanel
    Parent = SongScorePanel
    AutoSize = True
    SizeX = 268
    SizeY = 50
    OffsetX = 190
    OffsetY = 410
  end
  object PanelSong6: TVxRGBPanel
    Parent = SongScorePanel
    AutoSize = True
    SizeX = 268
    SizeY = 50
    OffsetX = 190
    OffsetY = 460
  end
  object PanelSong7: TVxRGBPanel
    Parent = SongScorePanel
    AutoSize = True
    SizeX = 268
    SizeY = 50
    OffsetX = 190
    OffsetY = 510
  end
  object PanelSong8: TVxRGBPanel
    Parent = SongScorePanel
    AutoSize = True
    SizeX = 268
    SizeY = 50
    OffsetX = 190
    OffsetY = 560
  end
  object PanelSong9: TVxRGBPanel
    Parent = SongScorePanel
    AutoSize = True
    SizeX = 268
    SizeY = 50
    OffsetX = 190
    OffsetY = 610
  end
  object PanelName0: TVxRGBPanel
    Parent = SongScorePanel
    AutoSize = False
    SizeX = 148
    SizeY = 46
    OffsetX = 947
    OffsetY = 162
  end
  object PanelName1: TVxRGBPanel
    Parent = SongScorePanel
    AutoSize = False
    SizeX = 148
    SizeY = 46
    OffsetX = 947
    OffsetY = 212
  end
  object PanelName2: TVxRGBPanel
    Parent = SongScorePanel
    AutoSize = False
    SizeX = 148
    SizeY = 46
    OffsetX = 947
    OffsetY = 262
  end
  object PanelName3: TVxRGBPanel
    Parent = SongScorePanel
    AutoSize = False
    SizeX = 148
    SizeY = 46
    OffsetX = 947
    OffsetY = 312
  end
  object PanelName4: TVxRGBPanel
    Parent = SongScorePanel
    AutoSize = False
    SizeX = 148
    SizeY = 46
    OffsetX = 947
    OffsetY = 362
  end
  object PanelName5: TVxRGBPanel
    Parent = SongScorePanel
    AutoSize = False
    SizeX = 148
    SizeY = 46
    OffsetX = 947
    OffsetY = 412
  end
  object PanelName6: TVxRGBPanel
    Parent = SongScorePanel
    AutoSize = False
    SizeX = 148
    SizeY = 46
    OffsetX = 947
    OffsetY = 462
  end
  object PanelName7: TVxRGBPanel
    Parent = SongScorePanel
    AutoSize = False
    SizeX = 148
    SizeY = 46
    OffsetX = 947
    OffsetY = 512
  end
  object PanelName8: TVxRGBPanel
    Parent = SongScorePanel
    AutoSize = False
    SizeX = 148
    SizeY = 46
    OffsetX = 947
    OffsetY = 562
  end
  object PanelName9: TVxRGBPanel
    Parent = SongScorePanel
    AutoSize = False
    SizeX = 148
    SizeY = 46
    OffsetX = 947
    OffsetY = 612
  end
  object NumScore0: TVxRGBNum
    Parent = SongScorePanel
    AutoSize = False
    SizeX = 333
    SizeY = 46
    OffsetX = 471
    OffsetY = 162
    Column = 9
  end
  object NumScore1: TVxRGBNum
    Parent = SongScorePanel
    AutoSize = False
    SizeX = 333
    SizeY = 46
    OffsetX = 471
    OffsetY = 212
    Column = 9
  end
  object NumScore2: TVxRGBNum
    Parent = SongScorePanel
    AutoSize = False
    SizeX = 333
    SizeY = 46
    OffsetX = 471
    OffsetY = 262
    Column = 9
  end
  object NumScore3: TVxRGBNum
    Parent = SongScorePanel
    AutoSize = False
    SizeX = 333
    SizeY = 46
    OffsetX = 471
    OffsetY = 312
    Column = 9
  end
  object NumScore4: TVxRGBNum
    Parent = SongScorePanel
    AutoSize = False
    SizeX = 333
    SizeY = 46
    OffsetX = 471
    OffsetY = 362
    Column = 9
  end
  object NumScore5: TVxRGBNum
    Parent = SongScorePanel
    AutoSize = False
    SizeX = 333
    SizeY = 46
    OffsetX = 471
    OffsetY = 412
    Column = 9
  end
  object NumScore6: TVxRGBNum
    Parent = SongScorePanel
    AutoSize = False
    SizeX = 333
    SizeY = 46
    OffsetX = 471
    OffsetY = 462
    Column = 9
  end
  object NumScore7: TVxRGBNum
    Parent = SongScorePanel
    AutoSize = False
    SizeX = 333
    SizeY = 46
    OffsetX = 471
    OffsetY = 512
    Column = 9
  end
  object NumScore8: TVxRGBNum
    Parent = SongScorePanel
    AutoSize = False
    SizeX = 333
    SizeY = 46
    OffsetX = 471
    OffsetY = 562
    Column = 9
  end
  object NumScore9: TVxRGBNum
    Parent = SongScorePanel
    AutoSize = False
    SizeX = 333
    SizeY = 46
    OffsetX = 471
    OffsetY = 612
    Column = 9
  end
  object BtnBack: TVxRGBBtn
    Parent = SongScorePanel
    SizeX = 20
    SizeY = 28
    OffsetX = 953
    OffsetY = 125
    NumBlock = 4
    Text = 'RankBtnBack.png'
    PatFocus = 1
    PatDown = 1
    PatDisable = 1
  end
  object BtnFwd: TVxRGBBtn
    Parent = SongScorePanel
    SizeX = 20
    SizeY = 28
    OffsetX = 1028
    OffsetY = 125
    NumBlock = 4
    Text = 'RankBtnNext.png'
    PatFocus = 1
    PatDown = 1
    PatDisable = 1
  end
  object NumCurPg: TVxRGBNum
    Parent = SongScorePanel
    AutoSize = False
    SizeX = 14
    SizeY = 26
    OffsetX = 973
    OffsetY = 129
    Text = 'RankNum.png'
    Column = 1
  end
  object NumMaxPg: TVxRGBNum
    Parent = SongScorePanel
    AutoSize = False
    SizeX = 14
    SizeY = 26
    OffsetX = 1007
    OffsetY = 129
    Column = 1
  end
  object BtnExit: TVxRGBBtn
    Parent = SongScorePanel
    SizeX = 160
    SizeY = 40
    OffsetX = 1019
    OffsetY = 671
    NumBlock = 4
    Text = 'RankBtnExit.png'
    PatFocus = 1
    PatDown = 1
    PatDisable = 1
  end
end
