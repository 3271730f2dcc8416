object SongSelectMenu: TSongSelectMenu
  object SongSelPanel: TVxRGBPanel
    KeyControl = True
    SizeX = 1280
    SizeY = 720
    OffsetX = 0
    OffsetY = 0
    Text = 'SSelBG.png'
  end
  object PanelSongTitle: TVxRGBPanel
    Parent = SongSelPanel
    AutoSize = True
    SizeX = 528
    SizeY = 216
    OffsetX = 376
    OffsetY = 87
  end
  object PanelSongFrame: TVxRGBPanel
    Parent = SongSelPanel
    SizeX = 543
    SizeY = 229
    OffsetX = 368
    OffsetY = 80
    Text = 'SSelFrame.png'
  end
  object PanelSongInfo: TVxRGBPanel
    Parent = SongSelPanel
    AutoSize = True
    SizeX = 400
    SizeY = 294
    OffsetX = 439
    OffsetY = 332
  end
  object BtnBack: TVxRGBBtn
    Parent = SongSelPanel
    SizeX = 170
    SizeY = 56
    OffsetX = 248
    OffsetY = 588
    NumBlock = 6
    Text = 'SSelBtnBack.png'
    PatFocus = 4
    PatDown = 1
    AnimeWait = 4
  end
  object BtnNext: TVxRGBBtn
    Parent = SongSelPanel
    SizeX = 170
    SizeY = 56
    OffsetX = 863
    OffsetY = 588
    NumBlock = 6
    Text = 'SSelBtnNext.png'
    PatFocus = 4
    PatDown = 1
    AnimeWait = 4
  end
  object BtnPlay: TVxRGBBtn
    Parent = SongSelPanel
    SizeX = 170
    SizeY = 56
    OffsetX = 550
    OffsetY = 647
    NumBlock = 6
    Text = 'SSelBtnPlay.png'
    PatFocus = 4
    PatDown = 1
    AnimeWait = 4
  end
  object BtnExit: TVxRGBBtn
    Parent = SongSelPanel
    SizeX = 160
    SizeY = 36
    OffsetX = 1065
    OffsetY = 680
    NumBlock = 4
    Text = 'SSelBtnExit.png'
    PatFocus = 1
    PatDown = 1
    PatDisable = 1
  end
end
